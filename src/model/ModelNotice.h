#pragma once

#include "platform/runtime/ChangeSignal.h"
#include "platform/runtime/Executor.h"
#include "platform/runtime/TaskHandle.h"

#include <optional>
#include <string>

namespace zemtrio {

// A short word on what an action did that the screen shows nowhere else (the style Ctrl+T chose, the progression a
// loop was saved as), shown for a few seconds; a newer one takes its place. Main executor.
class ModelNotice {
public:
  static constexpr double shownSeconds = 2.5;

  ModelNotice(Executor& main, ChangeSignal& changed) : main_(main), changed_(changed) {}
  // The timer calls this object: it must not fire once the object is gone.
  ~ModelNotice() { hiding_.cancel(); }
  ModelNotice(const ModelNotice&) = delete;
  ModelNotice& operator=(const ModelNotice&) = delete;

  void show(std::string text);
  const std::optional<std::string>& text() const noexcept { return text_; }

private:
  Executor& main_;
  ChangeSignal& changed_;
  std::optional<std::string> text_;
  TaskHandle hiding_;
};

} // namespace zemtrio
