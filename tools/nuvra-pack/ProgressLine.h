// A progress display on standard error: one line redrawn in place on a
// terminal; elsewhere nothing (pipes stay clean) or, when asked for
// (a build that shows its packing), a line at every tenth.
#pragma once

#include <cstdint>

namespace nuvra::pack {

class ProgressLine {
 public:
  explicit ProgressLine(bool linesWithoutTerminal = false);
  ~ProgressLine() { Finish(); }
  // Shows "STAGE  NN% (done of total MB)"; redraws only when the percentage
  // changes.
  void Show(const char* stage, uint64_t done, uint64_t total);
  // Clears the line.
  void Finish();

 private:
  bool terminal_;
  bool lines_;
  bool shown_ = false;
  int lastPercent_ = -1;
  const char* lastStage_ = nullptr;
};

}  // namespace nuvra::pack
