// lsp_frame.cpp: the Content-Length framing of the language server's messages.
#include "kit/lsp/lsp_frame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "base/limits.h"

namespace lectern {

namespace {

// A header is a few short lines; one longer than this is not a header.
constexpr size_t kMaxHeader = 4096;

bool equals_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The Content-Length of the header `head` (its lines without the final empty one), or -1
// when it has none or one that is not a decimal number.
long long content_length(std::string_view head) {
  long long length = -1;
  while (!head.empty()) {
    size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return -1;
    if (!equals_folded(line.substr(0, colon), "content-length")) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
      value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty() || value.size() > 12) return -1;
    length = 0;
    for (char c : value) {
      if (c < '0' || c > '9') return -1;
      length = length * 10 + (c - '0');
    }
  }
  return length;
}

}  // namespace

void FrameReader::feed(const char* data, size_t size) {
  if (skipping_ > 0) {
    size_t drop = size < skipping_ ? size : skipping_;
    skipping_ -= drop;
    data += drop;
    size -= drop;
  }
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.append(data, size);
}

FrameStatus FrameReader::next(std::string& body, std::string& error) {
  std::string_view rest(buffer_.data() + start_, buffer_.size() - start_);
  // Blank lines between messages are passed over.
  size_t lead = 0;
  while (lead < rest.size() && (rest[lead] == '\r' || rest[lead] == '\n')) lead++;
  rest.remove_prefix(lead);
  start_ += lead;
  if (rest.empty()) return FrameStatus::kNeedMore;
  // Bytes that do not begin a header (the body of a frame whose header was bad) are dropped
  // up to the next "Content-Length", so that reading finds its feet again. The search goes
  // on across feeds until one is found, so bytes read in pieces resynchronize where bytes
  // read whole do.
  const std::string_view header = "Content-";
  const size_t prefix = std::min(rest.size(), header.size());
  if (resyncing_ || !equals_folded(rest.substr(0, prefix), header.substr(0, prefix))) {
    const std::string_view length = "Content-Length";
    size_t next_header = rest.find(length);
    if (next_header == 0) {
      resyncing_ = false;
    } else {
      resyncing_ = next_header == std::string_view::npos;
      size_t keep = length.size() - 1;
      size_t drop = !resyncing_ ? next_header : rest.size() > keep ? rest.size() - keep : 0;
      if (drop == 0) return FrameStatus::kNeedMore;
      start_ += drop;
      if (!resyncing_ && told_resync_) {
        told_resync_ = false;
        return next(body, error);
      }
      if (told_resync_) return FrameStatus::kNeedMore;
      told_resync_ = resyncing_;
      error = "bytes outside a message";
      return FrameStatus::kBad;
    }
  }
  size_t end = rest.find("\r\n\r\n");
  size_t sep = 4;
  size_t lf = rest.find("\n\n");
  if (lf != std::string_view::npos && (end == std::string_view::npos || lf < end)) {
    end = lf;
    sep = 2;
  }
  if (end == std::string_view::npos) {
    if (rest.size() <= kMaxHeader) return FrameStatus::kNeedMore;
    error = "a message header longer than " + std::to_string(kMaxHeader) + " bytes";
    start_ = buffer_.size();
    return FrameStatus::kBad;
  }
  long long length = content_length(rest.substr(0, end));
  size_t after = start_ + end + sep;
  if (length < 0) {
    error = "a message header without a Content-Length";
    start_ = after;
    return FrameStatus::kBad;
  }
  if (length > kMaxLspMessage) {
    error = "a message of " + std::to_string(length) + " bytes, more than the " +
            std::to_string(kMaxLspMessage) + " the server reads";
    size_t have = buffer_.size() - after;
    size_t want = static_cast<size_t>(length);
    if (have >= want) {
      start_ = after + want;
    } else {
      skipping_ = want - have;
      start_ = buffer_.size();
    }
    return FrameStatus::kBad;
  }
  size_t want = static_cast<size_t>(length);
  if (buffer_.size() - after < want) return FrameStatus::kNeedMore;
  body.assign(buffer_, after, want);
  start_ = after + want;
  // The read bytes are let go once they are most of the buffer, so it never grows without end.
  if (start_ > (1u << 16) && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return FrameStatus::kMessage;
}

std::string frame_message(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace lectern
