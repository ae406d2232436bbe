#include "tablebases/crc32.h"

namespace {

// A bit of 0 shifts in the polynomial, a bit of 1 does not: the reverse of
// the usual reflected rule, as the files were made with it.
struct CrcTable {
  u32 entry[256];
  constexpr CrcTable() : entry() {
    for (u32 i = 0; i < 256; ++i) {
      u32 value = i;
      for (int step = 0; step < 8; ++step) value = (value & 1) ? value >> 1 : (value >> 1) ^ 0xEDB88320u;
      entry[i] = value;
    }
  }
};

constexpr CrcTable crc_table;

}  // namespace

u32 UpdateCrc32(const void* bytes, size_t length, u32 value) {
  const u8* p = static_cast<const u8*>(bytes);
  for (size_t i = 0; i < length; ++i) value = (value >> 8) ^ crc_table.entry[(value ^ p[i]) & 0xFF];
  return value;
}
