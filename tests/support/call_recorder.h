// A graphics observer for tests: keeps every library call as its value.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "graphics/graph.h"

namespace twosets {

class CallRecorder : public GraphObserver {
 public:
  CallRecorder() { SetGraphObserver(this); }
  ~CallRecorder() override { SetGraphObserver(nullptr); }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  void Called(const GraphCall& call) override { calls.push_back(call); }

  // The calls of one operation, in order.
  std::vector<GraphCall> Of(GraphOp op) const {
    std::vector<GraphCall> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [op](const GraphCall& call) { return call.op == op; });
    return found;
  }
  size_t Count(GraphOp op) const { return Of(op).size(); }
  bool Contains(const GraphCall& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  // Where the call first stands, or calls.size() when it never comes.
  size_t IndexOf(const GraphCall& call) const {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }

  std::vector<GraphCall> calls;
};

}  // namespace twosets
