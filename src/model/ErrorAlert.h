#pragma once

#include "model/Publish.h"

#include "platform/runtime/ChangeSignal.h"

#include <optional>
#include <string>
#include <utility>

namespace zemtrio {

// The alert over the screen: what failed, or what the user must know, until it is dismissed. Every part of the
// model reports here. Main executor.
class ErrorAlert {
public:
  explicit ErrorAlert(ChangeSignal& changed) : changed_(changed) {}

  // Announced even when the alert says the same already: each failure is told.
  void show(std::string message) {
    message_ = std::move(message);
    changed_.emit();
  }
  void dismiss() { publish(changed_, message_, std::optional<std::string>()); }

  const std::optional<std::string>& message() const noexcept { return message_; }

private:
  ChangeSignal& changed_;
  std::optional<std::string> message_;
};

} // namespace zemtrio
