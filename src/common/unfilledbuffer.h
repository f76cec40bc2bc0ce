#pragma once
// Room for bytes that are always written before they are read (a run of records or index blocks
// read from a file): made without zeroing. Every open makes such buffers of 64 KiB, and zeroing
// them cost more than the few reads of a short run.

#include <cstddef>
#include <memory>

namespace volarin {

template <typename Byte>
class UnfilledBuffer {
 public:
  // Room for exactly `size` bytes; what the buffer held is not kept.
  void Resize(size_t size) {
    if (size == size_) return;
    bytes_ = size == 0 ? nullptr : std::make_unique_for_overwrite<Byte[]>(size);
    size_ = size;
  }
  // Room for at least `size` bytes; what the buffer held is not kept.
  void Reserve(size_t size) {
    if (size > size_) Resize(size);
  }
  Byte* data() { return bytes_.get(); }
  const Byte* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<Byte[]> bytes_;
  size_t size_ = 0;
};

}  // namespace volarin
