#include "platform/nav/nav_layer_compressor.h"

#include <cstring>

namespace platform {

dtStatus NavLayerCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                      int maxCompressedSize, int* compressedSize) {
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus NavLayerCompressor::decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                                        int maxBufferSize, int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

}  // namespace platform
