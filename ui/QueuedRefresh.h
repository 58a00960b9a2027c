#pragma once

#include <QObject>

#include <functional>

namespace zemtrio {

// A refresh run once on the next turn of Qt's event loop, however often it is asked for before then: a burst of
// model changes costs one refresh. One still pending when the context object goes is dropped with the object's
// posted events.
//
// Threads: the GUI thread.
class QueuedRefresh {
public:
  QueuedRefresh(QObject& context, std::function<void()> refresh);

  void request();

private:
  QObject& context_;
  std::function<void()> refresh_;
  bool pending_ = false;
};

} // namespace zemtrio
