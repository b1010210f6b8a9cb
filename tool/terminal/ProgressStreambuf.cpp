/*
 * Sets up no put area, so single characters reach overflow() and blocks reach xsputn(), both going
 * straight to the target.
 */
#include "tool/terminal/ProgressStreambuf.h"

namespace tool {

ProgressStreambuf::ProgressStreambuf(std::streambuf* target, Progress* progress, uint64_t total)
    : target_(target), progress_(progress), total_(total) {}

std::streamsize ProgressStreambuf::xsputn(const char* bytes, std::streamsize count) {
  const std::streamsize passed = target_->sputn(bytes, count);
  // The target may take fewer bytes than offered; only those accepted count.
  written_ += static_cast<uint64_t>(passed);
  progress_->update(written_, total_);
  return passed;
}

ProgressStreambuf::int_type ProgressStreambuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::eq_int_type(target_->sputc(traits_type::to_char_type(c)), traits_type::eof())) {
    return traits_type::eof();
  }
  // Counted without a progress update; the next xsputn() reports it.
  ++written_;
  return c;
}

int ProgressStreambuf::sync() {
  return target_->pubsync();
}

}  // namespace tool
