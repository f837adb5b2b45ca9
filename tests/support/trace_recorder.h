// A graphics tracer for tests: keeps every library call as its text.
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graph.h"

namespace twosets {

class TraceRecorder : public GraphTracer {
 public:
  TraceRecorder() { SetGraphTracer(this); }
  ~TraceRecorder() override { SetGraphTracer(nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  void Traced(std::string_view call) override { calls.emplace_back(call); }

  // The calls that start with prefix, e.g. "Line(".
  std::vector<std::string> Starting(std::string_view prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.starts_with(prefix)) found.push_back(call);
    }
    return found;
  }
  bool Contains(std::string_view call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  std::vector<std::string> calls;
};

}  // namespace twosets
