// Stores tile cache layers as they are: the cache lives in memory for one scene, and copying is
// cheaper than compressing on every rebuild.
#pragma once

#include <DetourTileCacheBuilder.h>

namespace platform {

class NavLayerCompressor : public dtTileCacheCompressor {
 public:
  int maxCompressedSize(int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed, int maxCompressedSize,
                    int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer, int maxBufferSize,
                      int* bufferSize) override;
};

}  // namespace platform
