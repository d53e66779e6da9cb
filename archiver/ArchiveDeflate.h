// Compression of members away from the thread that writes the archive: one reusable
// deflate state per thread, a pool of at most a few such threads, and the zlib
// streams built from blocks that were compressed independently of one another.
#pragma once

#include "ArchiveFormat.h"
#include "FileSystem.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct z_stream_s;

// A failure to read the file being stored (as opposed to writing the archive).
class ESourceReadError : public EInOutError {
  using EInOutError::EInOutError;
};

// How members are compressed. The bytes of an archive depend on BlockSize alone,
// never on Threads: one thread and two write the same file.
struct TDeflateSettings {
  // Threads that compress, the writing thread included; 0 takes the machine's
  // cores, at most MaxDeflateThreads.
  int Threads = 0;
  // A file longer than this is compressed in blocks of this size, each on its own
  // thread, into a single zlib stream; shorter files form one block.
  int64_t BlockSize = 1 << 20;
};

constexpr int MaxDeflateThreads = 2;
// Deflate looks back at most this far; each block is primed with as much of the
// data before it.
constexpr size_t DeflateWindow = 32 * 1024;

// The thread count a setting stands for on this machine.
int EffectiveDeflateThreads(int wanted);

// A raw deflate state kept for many members: set up once per level, reset per use.
class TDeflateEngine {
public:
  TDeflateEngine();
  ~TDeflateEngine();
  TDeflateEngine(const TDeflateEngine&) = delete;
  TDeflateEngine& operator=(const TDeflateEngine&) = delete;

  // Appends the deflate data of in to out. The first dictLength bytes before in
  // (dict) prime the window. A last block ends the stream; any other ends on a byte
  // boundary with an empty stored block, so that the next block can follow it.
  // False, with out cut back, when the data would reach limit bytes.
  bool Deflate(int zlibLevel, const uint8_t* dict, size_t dictLength, const uint8_t* in, size_t length, bool last,
               size_t limit, std::vector<uint8_t>& out);

private:
  bool Prepare(int zlibLevel);

  std::unique_ptr<z_stream_s> FZ;
  bool FReady = false;
  int FLevel = 0;
};

// The two bytes that open a zlib stream written at zlibLevel, as zlib writes them.
std::array<uint8_t, 2> ZlibHeader(int zlibLevel);
// The Adler-32 that closes a zlib stream, in its big-endian order.
void AppendAdler(std::vector<uint8_t>& out, uint32_t adler);
uint32_t UpdateAdler32(uint32_t adler, const uint8_t* data, size_t length);
uint32_t CombineAdler32(uint32_t first, uint32_t second, int64_t secondLength);

// A file read whole and packed, ready to be appended to an archive: the zlib
// stream when it is shorter than the file, else the file's own bytes.
struct TPackedFile {
  std::vector<uint8_t> Bytes;
  int64_t FileSize = 0;
  uint32_t Crc = 0;
  bool Stored = true;
};

// Reads size bytes of src in one piece and packs them at level; raises
// ESourceReadError when the file holds fewer bytes.
void PackFile(TDeflateEngine& engine, TFileHandle& src, int64_t size, TFileCompressionLevel level, TPackedFile& out);

// Jobs run on helper threads, and on the thread that waits for one: a pool of n
// threads starts n - 1 helpers. With one thread a job runs as it is submitted.
class TDeflatePool {
public:
  using TWork = std::function<void(TDeflateEngine&)>;
  struct TJob {
    TWork Work;
    bool Done = false;
    std::exception_ptr Error;
  };
  using TTicket = std::shared_ptr<TJob>;

  explicit TDeflatePool(int threads);
  // Jobs not started yet are dropped; running ones are finished first.
  ~TDeflatePool();
  TDeflatePool(const TDeflatePool&) = delete;
  TDeflatePool& operator=(const TDeflatePool&) = delete;

  int Threads() const { return int(FHelpers.size()) + 1; }
  // The deflate state of the submitting thread, for work it does in place.
  TDeflateEngine& CallerEngine() { return FCallerEngine; }
  TTicket Submit(TWork work);
  // Returns when the job has run, running queued jobs meanwhile; raises what the
  // job raised.
  void Wait(const TTicket& ticket);

private:
  void HelperLoop();
  static void Run(TJob& job, TDeflateEngine& engine);

  std::mutex FMutex;
  std::condition_variable FQueued, FFinished;
  std::deque<TTicket> FQueue;
  bool FStopping = false;
  TDeflateEngine FCallerEngine;
  std::vector<std::thread> FHelpers;
};
