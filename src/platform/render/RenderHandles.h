#pragma once
// Handles to renderer resources. A handle reads as absent (0) until assigned; a destroyed resource's
// handle is refused by the renderer (its generation no longer matches), never reused by accident.

#include <cstdint>

namespace kb {

#define KB_RENDER_HANDLE(Name)                         \
  struct Name {                                        \
    uint32_t id = 0;                                   \
    bool valid() const { return id != 0; }             \
    explicit operator bool() const { return valid(); } \
    bool operator==(const Name&) const = default;      \
  }

/// A mesh uploaded to the renderer.
KB_RENDER_HANDLE(MeshHandle);
/// A texture uploaded to the renderer.
KB_RENDER_HANDLE(TextureHandle);
/// Static geometry merged once into a few buffers.
KB_RENDER_HANDLE(StaticBatchHandle);

#undef KB_RENDER_HANDLE

}  // namespace kb
