// Buffered sequential reads and writes of fixed records in a work file
// opened in binary mode: a Read or Write moves up to 32 KB of records at a
// time, so that a pass over a set costs a few calls, not two a record.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/files/fio.h"
#include "platform/dosfile.h"

template <class T>
class WorkReader {
 public:
  // Records [0, count) of the file from byte `base` on.
  WorkReader(int16_t file, int32_t base, int32_t count) : file_(file), base_(base), count_(count) {}
  bool next(T* r) {
    if (at_ >= have_) {
      if (first_ + have_ >= count_) return false;
      first_ += have_;
      at_ = 0;
      int32_t want = count_ - first_ < kChunk ? count_ - first_ : kChunk;
      int16_t got = Read(file_, base_ + first_ * static_cast<int32_t>(sizeof(T)),
                         static_cast<uint16_t>(want * static_cast<int32_t>(sizeof(T))), buf_.data());
      have_ = got < 0 ? 0 : got / static_cast<int32_t>(sizeof(T));
      if (have_ < want) count_ = first_ + have_;  // the file ended early
      if (have_ == 0) return false;
    }
    std::memcpy(r, &buf_[static_cast<size_t>(at_++)], sizeof(T));
    return true;
  }

 private:
  static constexpr int32_t kChunk = 32760 / static_cast<int32_t>(sizeof(T));
  int16_t file_;
  int32_t base_, count_;
  int32_t first_ = 0, have_ = 0, at_ = 0;
  std::vector<T> buf_ = std::vector<T>(static_cast<size_t>(kChunk));
};

// Writes records from byte `base` on; nothing reaches the file before
// flush or cut (a cancelled pass closes its file and leaves it). Writing in place behind a WorkReader
// of the same file is safe: a record is never written beyond one read.
template <class T>
class WorkWriter {
 public:
  WorkWriter(int16_t file, int32_t base) : file_(file), base_(base) {}
  void put(const T& r) {
    if (pending_ == kChunk) flush();
    buf_[static_cast<size_t>(pending_++)] = r;
  }
  void flush() {
    if (pending_ == 0) return;
    Write(file_, base_ + written_ * static_cast<int32_t>(sizeof(T)),
          static_cast<uint16_t>(pending_ * static_cast<int32_t>(sizeof(T))), buf_.data());
    written_ += pending_;
    pending_ = 0;
  }
  int32_t count() const { return written_ + pending_; }
  // Flushes and cuts the file behind the last record written.
  void cut() {
    flush();
    FileSlot* s = fio_slot(file_);
    int64_t size = base_ + static_cast<int64_t>(written_) * static_cast<int64_t>(sizeof(T));
    int rc = plat_set_size(s->handle, size);
    if (rc < 0) fio_fail(s->name.c_str(), "Write", "Truncation error %i", plat_file_errno(rc));
    s->length = s->record_count = static_cast<int32_t>(size);
  }

 private:
  static constexpr int32_t kChunk = 32760 / static_cast<int32_t>(sizeof(T));
  int16_t file_;
  int32_t base_;
  int32_t written_ = 0, pending_ = 0;
  std::vector<T> buf_ = std::vector<T>(static_cast<size_t>(kChunk));
};

// Reads records [0, count) from the last to the first.
template <class T>
class WorkBackReader {
 public:
  WorkBackReader(int16_t file, int32_t count) : file_(file), low_(count) {}
  bool next(T* r) {
    if (at_ == 0) {
      if (low_ == 0) return false;
      int32_t want = low_ < kChunk ? low_ : kChunk;
      low_ -= want;
      int16_t got = Read(file_, low_ * static_cast<int32_t>(sizeof(T)),
                         static_cast<uint16_t>(want * static_cast<int32_t>(sizeof(T))), buf_.data());
      if (got < want * static_cast<int32_t>(sizeof(T))) {
        low_ = 0;  // a short file: what is left is not there
        return false;
      }
      at_ = want;
    }
    std::memcpy(r, &buf_[static_cast<size_t>(--at_)], sizeof(T));
    return true;
  }

 private:
  static constexpr int32_t kChunk = 32760 / static_cast<int32_t>(sizeof(T));
  int16_t file_;
  int32_t low_;
  int32_t at_ = 0;
  std::vector<T> buf_ = std::vector<T>(static_cast<size_t>(kChunk));
};

// Writes records at positions end-1, end-2, ... down to 0. Merging two
// sorted runs from their ends into one file that holds the first run is
// safe: a record is written at a position no lower than the count of the
// records not yet taken, so it never lands on one still to be read.
template <class T>
class WorkBackWriter {
 public:
  WorkBackWriter(int16_t file, int32_t end) : file_(file), end_(end) {}
  void put(const T& r) {
    if (pending_ == kChunk) flush();
    buf_[static_cast<size_t>(kChunk - ++pending_)] = r;
  }
  void flush() {
    if (pending_ == 0) return;
    end_ -= pending_;
    Write(file_, end_ * static_cast<int32_t>(sizeof(T)),
          static_cast<uint16_t>(pending_ * static_cast<int32_t>(sizeof(T))), &buf_[static_cast<size_t>(kChunk - pending_)]);
    pending_ = 0;
  }

 private:
  static constexpr int32_t kChunk = 32760 / static_cast<int32_t>(sizeof(T));
  int16_t file_;
  int32_t end_;
  int32_t pending_ = 0;
  std::vector<T> buf_ = std::vector<T>(static_cast<size_t>(kChunk));
};
