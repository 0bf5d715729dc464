// Compressing an archive into a container with the LZMA SDK's one-call
// encoder.
#include <lzma/LzmaEnc.h>

#include <cstdint>
#include <new>

#include "engine/package/ByteOrder.h"
#include "engine/package/LzmaAlloc.h"
#include "engine/package/PackageWriter.h"

namespace nuvra {
namespace {

// The SDK calls back through a plain C struct; the context rides behind it.
struct ProgressBridge {
  ICompressProgress vtable;
  const EncodeOptions* options;
  uint64_t total;
};

SRes OnProgress(ICompressProgressPtr p, UInt64 inSize, UInt64 /*outSize*/) {
  const auto* bridge = reinterpret_cast<const ProgressBridge*>(p);
  if (inSize == static_cast<UInt64>(-1)) return SZ_OK;
  bool goOn = bridge->options->progress(inSize, bridge->total, bridge->options->progressContext);
  return goOn ? SZ_OK : SZ_ERROR_PROGRESS;
}

// The strongest search the SDK offers (optimal parsing, binary-tree match
// finder) with the given settings.  reduceSize stays "unknown" so that the
// properties always name the chosen dictionary, whatever the archive size.
CLzmaEncProps StrongestProps(const LzmaSettings& settings, bool endMarker) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  props.dictSize = settings.dictionarySize;
  props.lc = static_cast<int>(settings.lc);
  props.lp = static_cast<int>(settings.lp);
  props.pb = static_cast<int>(settings.pb);
  props.algo = 1;
  props.fb = static_cast<int>(settings.fb);
  props.mc = settings.mc;
  props.btMode = 1;
  props.numHashBytes = 4;
  props.writeEndMark = endMarker ? 1 : 0;
  props.numThreads = 1;
  return props;
}

EncodeStatus StatusOf(SRes res) {
  switch (res) {
    case SZ_OK: return EncodeStatus::Ok;
    case SZ_ERROR_MEM: return EncodeStatus::OutOfMemory;
    case SZ_ERROR_PROGRESS: return EncodeStatus::Cancelled;
    case SZ_ERROR_READ: return EncodeStatus::ReadFailed;
    case SZ_ERROR_WRITE: return EncodeStatus::WriteFailed;
    default: return EncodeStatus::Failed;
  }
}

}  // namespace

EncodeResult EncodeContainer(const uint8_t* archive, size_t length, const EncodeOptions& options,
                             std::vector<uint8_t>* container) {
  if (uint64_t{length} > UINT32_MAX) return {EncodeStatus::TooLarge, SZ_ERROR_PARAM};
  // Incompressible input grows by a little over 1/64; leave ample room,
  // without letting the sum wrap in a 32-bit process.
  uint64_t room = uint64_t{length} + length / 8 + 4096;
  if (room > SIZE_MAX - kContainerHeaderSize) return {EncodeStatus::OutOfMemory, SZ_ERROR_MEM};
  size_t capacity = static_cast<size_t>(room);
  try {
    container->assign(kContainerHeaderSize + capacity, 0);
  } catch (const std::bad_alloc&) {
    return {EncodeStatus::OutOfMemory, SZ_ERROR_MEM};
  }

  CLzmaEncProps props = StrongestProps(options.lzma, options.endMarker);
  ProgressBridge bridge = {{OnProgress}, &options, length};
  SizeT streamLength = capacity;
  SizeT propsSize = kLzmaPropsSize;
  SRes res = LzmaEncode(container->data() + kContainerHeaderSize, &streamLength, archive, length,
                        &props, container->data() + 4, &propsSize, static_cast<int>(props.writeEndMark),
                        options.progress ? &bridge.vtable : nullptr, HeapSzAlloc(),
                        HeapSzAlloc());
  if (res != SZ_OK) {
    container->clear();
    return {StatusOf(res), res};
  }
  WriteLe32(container->data(), static_cast<uint32_t>(length));
  container->resize(kContainerHeaderSize + streamLength);
  return {EncodeStatus::Ok, SZ_OK};
}

namespace {

// The SDK's stream interfaces over the caller's callbacks.
struct InBridge {
  ISeqInStream vtable;
  const EncodeStreams* streams;
  uint64_t left;
  bool failed;
};

SRes ReadArchive(ISeqInStreamPtr p, void* buffer, size_t* size) {
  auto* bridge = reinterpret_cast<InBridge*>(const_cast<ISeqInStream*>(p));
  size_t want = *size;
  if (want > bridge->left) want = static_cast<size_t>(bridge->left);
  size_t got = 0;
  if (want > 0 && (!bridge->streams->read(static_cast<uint8_t*>(buffer), want, &got,
                                          bridge->streams->readContext) ||
                   got == 0 || got > want)) {
    bridge->failed = true;
    return SZ_ERROR_READ;
  }
  bridge->left -= got;
  *size = got;
  return SZ_OK;
}

struct OutBridge {
  ISeqOutStream vtable;
  const EncodeStreams* streams;
  bool failed;
};

size_t WriteContainer(ISeqOutStreamPtr p, const void* data, size_t size) {
  auto* bridge = reinterpret_cast<OutBridge*>(const_cast<ISeqOutStream*>(p));
  if (!bridge->streams->write(static_cast<const uint8_t*>(data), size,
                              bridge->streams->writeContext)) {
    bridge->failed = true;
    return 0;
  }
  return size;
}

}  // namespace

EncodeResult EncodeContainerStream(const EncodeStreams& streams, const EncodeOptions& options) {
  if (streams.length > UINT32_MAX) return {EncodeStatus::TooLarge, SZ_ERROR_PARAM};
  CLzmaEncHandle encoder = LzmaEnc_Create(HeapSzAlloc());
  if (encoder == nullptr) return {EncodeStatus::OutOfMemory, SZ_ERROR_MEM};
  CLzmaEncProps props = StrongestProps(options.lzma, options.endMarker);
  uint8_t header[kContainerHeaderSize];
  WriteLe32(header, static_cast<uint32_t>(streams.length));
  SizeT propsSize = kLzmaPropsSize;
  SRes res = LzmaEnc_SetProps(encoder, &props);
  if (res == SZ_OK) res = LzmaEnc_WriteProperties(encoder, header + 4, &propsSize);
  if (res == SZ_OK && !streams.write(header, sizeof(header), streams.writeContext)) {
    res = SZ_ERROR_WRITE;
  }
  InBridge in = {{ReadArchive}, &streams, streams.length, false};
  OutBridge out = {{WriteContainer}, &streams, false};
  ProgressBridge bridge = {{OnProgress}, &options, streams.length};
  if (res == SZ_OK) {
    res = LzmaEnc_Encode(encoder, &out.vtable, &in.vtable,
                         options.progress ? &bridge.vtable : nullptr, HeapSzAlloc(), HeapSzAlloc());
  }
  LzmaEnc_Destroy(encoder, HeapSzAlloc(), HeapSzAlloc());
  // The whole archive, no more and no less, went in.
  if (res == SZ_OK && in.left != 0) res = SZ_ERROR_READ;
  if (res != SZ_OK) return {StatusOf(res), res};
  return {EncodeStatus::Ok, SZ_OK};
}

const char* EncodeStatusText(EncodeStatus status) {
  switch (status) {
    case EncodeStatus::Ok: return "encoded";
    case EncodeStatus::TooLarge: return "archive of 4 GiB or more";
    case EncodeStatus::OutOfMemory: return "not enough memory to compress";
    case EncodeStatus::Cancelled: return "cancelled";
    case EncodeStatus::ReadFailed: return "the archive could not be read";
    case EncodeStatus::WriteFailed: return "the package could not be written";
    case EncodeStatus::Failed: return "LZMA encoder error";
  }
  return "unknown encode status";
}

}  // namespace nuvra
