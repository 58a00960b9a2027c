/*
 * Each new notice cancels the timer before it, which would otherwise hide the newer text too
 * early.
 */
#include "model/ModelNotice.h"

#include "model/Publish.h"

#include <utility>

namespace zemtrio {

void ModelNotice::show(std::string text) {
  hiding_.cancel();
  publish(changed_, text_, std::optional<std::string>(std::move(text)));
  hiding_ = main_.postAfter(shownSeconds, [this] { publish(changed_, text_, std::optional<std::string>()); });
}

} // namespace zemtrio
