// The compressing threads of the archive writer and the deflate states they reuse,
// so that adding many small files does not set up zlib once per file.
#include "ArchiveDeflate.h"

#include <algorithm>

#include <zlib.h>

int EffectiveDeflateThreads(int wanted) {
  // Zero or a negative value asks for the core count; hardware_concurrency may report 0, hence the
  // floor of 1.
  if (wanted <= 0) wanted = int(std::max(1u, std::thread::hardware_concurrency()));
  // With 8 cores the result is MaxDeflateThreads, 2.
  return std::clamp(wanted, 1, MaxDeflateThreads);
}

// ---------------------------------------------------------------------------
// Deflate states

TDeflateEngine::TDeflateEngine() : FZ(std::make_unique<z_stream_s>()) {}

TDeflateEngine::~TDeflateEngine() {
  // Only an initialised state owns zlib memory to free.
  if (FReady) deflateEnd(FZ.get());
}

bool TDeflateEngine::Prepare(int zlibLevel) {
  // At the same level a reset keeps zlib's buffers; a new level needs a full init.
  if (FReady && FLevel == zlibLevel) return deflateReset(FZ.get()) == Z_OK;
  if (FReady) deflateEnd(FZ.get());
  *FZ = z_stream_s{};
  // Raw deflate with zlib's default window and memory: the stream's own header and
  // check value are written by the caller, who knows where the stream begins and ends.
  FReady = deflateInit2(FZ.get(), zlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  // A failed init leaves FReady false, so the next call initialises again.
  FLevel = zlibLevel;
  return FReady;
}

bool TDeflateEngine::Deflate(int zlibLevel, const uint8_t* dict, size_t dictLength, const uint8_t* in, size_t length,
                             bool last, size_t limit, std::vector<uint8_t>& out) {
  if (!Prepare(zlibLevel)) return false;
  z_stream_s& z = *FZ;
  if (dictLength > 0) {
    // Deflate sees at most the window, so only the dictionary's last 32768 bytes are used; for a
    // 100000-byte dictionary, bytes 67232 on.
    size_t n = std::min(dictLength, DeflateWindow);
    if (deflateSetDictionary(&z, dict + dictLength - n, uInt(n)) != Z_OK) return false;
  }
  // Bytes already in out, such as a zlib header, are kept; sizes and the cut-back on failure are
  // relative to base.
  const size_t base = out.size();
  // Room for the whole block at once in the common case; a sync flush adds a few bytes.
  size_t room = std::min<size_t>(deflateBound(&z, uLong(length)) + 16, limit);
  out.resize(base + room);
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = uInt(length);
  z.next_out = out.data() + base;
  z.avail_out = uInt(room);
  // A sync flush ends on a byte boundary, so the next block's data can follow directly.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) break;
    size_t produced = size_t(z.next_out - (out.data() + base));
    // For a sync flush, zlib has finished when all input is taken and output space is left over.
    bool done = last ? rc == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0;
    if (done) {
      // Output that reaches limit counts as failure: callers want data strictly shorter than
      // limit.
      if (produced >= limit) break;
      out.resize(base + produced);
      return true;
    }
    // Room is left and zlib made progress, so deflate is called again with the same buffer.
    if (z.avail_out > 0 && rc == Z_OK) continue;
    size_t allocated = out.size() - base;
    if (allocated >= limit) break;
    // Grows by doubling, by at least 64 bytes, never past limit; 40 allocated bytes become 104.
    size_t grown = std::min(std::max(allocated * 2, allocated + 64), limit);
    out.resize(base + grown);
    // The resize may move the buffer, so the output pointer is set again past the bytes already
    // produced.
    z.next_out = out.data() + base + produced;
    z.avail_out = uInt(grown - produced);
  }
  // On any failure out is cut back to what it held on entry.
  out.resize(base);
  return false;
}

std::array<uint8_t, 2> ZlibHeader(int zlibLevel) {
  // The level hint of the header's second byte, as zlib derives it from the level.
  if (zlibLevel == Z_DEFAULT_COMPRESSION) zlibLevel = 6;
  // Level 6 gives hint 2, levels 7 to 9 give 3.
  unsigned hint = zlibLevel < 2 ? 0 : zlibLevel < 6 ? 1 : zlibLevel == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (hint << 6);
  // Rounds the two bytes up to a multiple of 31, as the zlib header check requires; level 6 gives
  // 0x7880 = 30848, remainder 3, plus 28 is 0x789C.
  header += 31 - header % 31;
  return {uint8_t(header >> 8), uint8_t(header & 0xFF)};
}

void AppendAdler(std::vector<uint8_t>& out, uint32_t adler) {
  // Most significant byte first.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(adler >> shift));
}

uint32_t UpdateAdler32(uint32_t adler, const uint8_t* data, size_t length) {
  return uint32_t(adler32_z(uLong(adler), data, length));
}

uint32_t CombineAdler32(uint32_t first, uint32_t second, int64_t secondLength) {
  return uint32_t(adler32_combine(uLong(first), uLong(second), z_off_t(secondLength)));
}

void PackFile(TDeflateEngine& engine, TFileHandle& src, int64_t size, TFileCompressionLevel level, TPackedFile& out) {
  // The whole file is read into memory at once.
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (size > 0 && src.Read(data.data(), data.size()) != data.size())
    throw ESourceReadError("File shrank while reading", 5);
  out.FileSize = size;
  // The CRC is of the file's own bytes, whether they are stored or compressed.
  out.Crc = UpdateCRC32(0, data.data(), data.size());
  // A zlib stream takes at least eight bytes: shorter files are always stored.
  constexpr int64_t Frame = 6;
  if (level != fcNone && size > 8) {
    std::vector<uint8_t> stream;
    auto header = ZlibHeader(ZlibLevel(level));
    stream.assign(header.begin(), header.end());
    // The limit keeps the whole stream shorter than the file: for 100 bytes, deflate data must
    // stay below 94, so the stream is at most 2 + 93 + 4 = 99 bytes.
    if (engine.Deflate(ZlibLevel(level), nullptr, 0, data.data(), data.size(), true, size_t(size - Frame), stream)) {
      AppendAdler(stream, UpdateAdler32(1, data.data(), data.size()));
      out.Bytes = std::move(stream);
      out.Stored = false;
      return;
    }
  }
  // When compression is off, the file is too short, or the stream would not be shorter, the bytes
  // are kept as they are.
  out.Bytes = std::move(data);
  out.Stored = true;
}

// ---------------------------------------------------------------------------
// The pool

TDeflatePool::TDeflatePool(int threads) {
  // The thread that calls Wait is the nth worker, so helpers number threads - 1.
  for (int i = 1; i < threads; ++i) FHelpers.emplace_back([this] { HelperLoop(); });
}

TDeflatePool::~TDeflatePool() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStopping = true;
    // Pending jobs are dropped under the lock; a helper sees FStopping once woken and returns.
    FQueue.clear();
  }
  FQueued.notify_all();
  for (auto& t : FHelpers) t.join();
}

void TDeflatePool::Run(TJob& job, TDeflateEngine& engine) {
  try {
    // The exception is kept on the job, not thrown on a helper thread; Wait rethrows it.
    job.Work(engine);
  } catch (...) {
    job.Error = std::current_exception();
  }
}

TDeflatePool::TTicket TDeflatePool::Submit(TWork work) {
  auto ticket = std::make_shared<TJob>();
  ticket->Work = std::move(work);
  // Without helpers the job runs at once on the caller's engine and is Done before Submit returns.
  if (FHelpers.empty()) {
    Run(*ticket, FCallerEngine);
    ticket->Done = true;
    return ticket;
  }
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FQueue.push_back(ticket);
  }
  FQueued.notify_one();
  return ticket;
}

void TDeflatePool::Wait(const TTicket& ticket) {
  std::unique_lock<std::mutex> lock(FMutex);
  while (!ticket->Done) {
    // An empty queue while the ticket is not Done means a helper is running it; FFinished wakes
    // this thread when a helper ends a job.
    if (FQueue.empty()) {
      FFinished.wait(lock);
      continue;
    }
    // Rather than sit idle, the waiting thread runs the oldest queued job, which need not be its
    // own.
    TTicket next = std::move(FQueue.front());
    FQueue.pop_front();
    // The lock is released while the job runs so helpers can take other jobs.
    lock.unlock();
    Run(*next, FCallerEngine);
    lock.lock();
    next->Done = true;
  }
  if (ticket->Error) std::rethrow_exception(ticket->Error);
}

void TDeflatePool::HelperLoop() {
  // Each helper owns its engine, so a deflate state is never used by two threads.
  TDeflateEngine engine;
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FQueued.wait(lock, [this] { return FStopping || !FQueue.empty(); });
    // Stopping wins over queued work; the destructor has cleared the queue.
    if (FStopping) return;
    TTicket next = std::move(FQueue.front());
    FQueue.pop_front();
    lock.unlock();
    Run(*next, engine);
    lock.lock();
    next->Done = true;
    // Wakes any thread in Wait, since the job it waits for may be this one.
    FFinished.notify_all();
  }
}
