// "egtb" and "cache": setting up the tablebases and sizing their block
// cache.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/game_state.h"
#include "commands/memory_settings.h"
#include "base/messages.h"
#include "interface/startup.h"
#include "commands/tablebase_settings.h"
#include "tablebases/best_line.h"
#include "tablebases/block_cache.h"
#include "tablebases/probe.h"
#include "tablebases/table_files.h"

u64 tb_block_cache_bytes = kDefaultTbCacheBytes;
void* tb_block_cache_memory;

namespace {

// The most men any table holds.
constexpr int kMostTableMen = 6;

void* AllocateCache(u64 bytes) { return bytes > 0 ? std::malloc(size_t(bytes)) : nullptr; }

}  // namespace

// The table entry makes "cache" wait for an idle engine: the probes of a
// running search read the buffer that it replaces. A size that is no
// number, or too small for one block (every read would miss), keeps the
// cache as it is.
int CommandCache(SearchBlock*) {
  if (word_count >= 2) {
    const char* word = command_words[1];
    const char* digits = word + (word[0] == '-' || word[0] == '+');
    if (!std::isdigit(static_cast<unsigned char>(digits[0]))) {
      EmitMessage(kAlwaysShow, "ERROR:  cache size \"%s\" is not a number; the cache is unchanged\n", word);
      return 1;
    }
    const i64 size = ParseSizeWord(word, 1024);
    if (size < kTbCacheBytesPerBlock) {
      EmitMessage(kAlwaysShow,
                  "ERROR:  a cache of %s bytes cannot hold one table block (%d bytes); the cache is unchanged\n",
                  word, kTbCacheBytesPerBlock);
      return 1;
    }
    tb_block_cache_bytes = u64(size);
    std::free(tb_block_cache_memory);
    tb_block_cache_memory = AllocateCache(tb_block_cache_bytes);
    if (!tb_block_cache_memory) {
      EmitMessage(2095, "ERROR:  unable to malloc specified cache size, using default\n");
      tb_block_cache_bytes = kDefaultTbCacheBytes;
      tb_block_cache_memory = AllocateCache(tb_block_cache_bytes);
    }
  }
  EmitMessage(kShowGeneral, "EGTB cache memory = %s bytes.\n", FormatSizeUnits(tb_block_cache_bytes, 1));
  if (word_count >= 2) SetBlockCacheMemory(tb_block_cache_memory, size_t(tb_block_cache_bytes));
  return 1;
}

int CommandEgtb(SearchBlock* block) {
  if (!tb_enabled) {
    EmitMessage(kShowGeneral, "EGTB access enabled\n");
    EmitMessage(kShowGeneral, "using tbpath=%s\n", tablebase_dir);
    tb_max_pieces = SetUpTablebases(tablebase_dir);
    EmitMessage(kShowGeneral, "%d piece tablebase files found\n", tb_max_pieces);
    if (tb_decode_memory)
      EmitMessage(kShowGeneral, "%llukb of RAM used for TB indices and decompression tables\n",
                  (unsigned long long)DecodeMemoryKilobytes());
    if (tb_max_pieces == 0) return 1;
    if (!tb_block_cache_memory) {
      tb_block_cache_memory = AllocateCache(tb_block_cache_bytes);
      if (!tb_block_cache_memory) {
        EmitMessage(kShowGeneral, "ERROR  EGTB cache malloc failed\n");
        tb_block_cache_bytes = kDefaultTbCacheBytes;
        tb_block_cache_memory = AllocateCache(tb_block_cache_bytes);
      }
    }
    SetBlockCacheMemory(tb_block_cache_memory, size_t(tb_block_cache_bytes));
    tb_enabled = 1;
    return 1;
  }
  if (word_count == 1) {
    // The line is played out on the game position's block, which a
    // running search works on.
    if (search_active || ponder_active) return 2;
    ShowTablebaseLine(block, side_to_move);
    return 1;
  }
  char* end = nullptr;
  const long limit = std::strtol(command_words[1], &end, 10);
  if (end == command_words[1] || *end) return 1;
  // Any limit up to the largest tables, so that a lowered limit can be
  // raised again.
  tb_max_pieces = int(limit < 0 ? 0 : limit > kMostTableMen ? kMostTableMen : limit);
  return 1;
}
