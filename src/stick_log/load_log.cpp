// Loading a log file into the line store. The bytes come in large blocks and
// are split 64 bytes at a time (find_line_ends), or with memchr at a block's
// end and within long lines. A line that lies wholly inside a block is assigned
// straight into its store entry, reusing the entry's buffer. A line that runs
// over a block boundary is built in a scratch string and moved into its entry
// only once it is complete, so that a failed read never touches that entry.
//
// The first line end of the data decides how its lines end. A CR first: by
// the log's own rules, CR or CR LF, an LF alone being text. A lone LF first,
// as in a file written with LF line ends: LF or CR LF, a CR alone being text.
#include "stick_log/load_log.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "stick_log/line_ends.h"
#include "stick_log/log_store.h"

namespace davrinex {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

// Large enough that the cost of a system call vanishes per byte, small enough
// that a block stays in the cache while it is scanned and copied.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// A small file needs no large block. Its size is only a hint, so a file
// that has grown since is still read whole, in more blocks.
constexpr std::size_t kMinBlockSize = std::size_t{64} << 10;

// Reading straight into a long line's own buffer saves copying every byte
// once more; it is worth a system call only with this much room left.
constexpr std::size_t kMinDirectRead = std::size_t{64} << 10;

const char* find(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
}

// Puts [begin, end) into a store entry. The entry's buffer is reused, as
// clear and append keep it and, unlike assign, need no check for a source
// inside the string itself; but a buffer left by a huge line of an earlier
// log is given back once it is twice what the new line needs.
// Kept out of line, so that the loops that store lines stay tight.
[[gnu::noinline]] void put_line_anew(std::string& entry, const char* begin, std::size_t size) {
  std::string(begin, size).swap(entry);
}

inline void put_line(std::string& entry, const char* begin, const char* end) {
  const auto size = static_cast<std::size_t>(end - begin);
  if (entry.capacity() > kBlockSize && entry.capacity() / 2 > size) [[unlikely]] {
    put_line_anew(entry, begin, size);
    return;
  }
  entry.clear();
  entry.append(begin, size);
}

class LineReader {
 public:
  LineReader(ByteSource& file, LineStore& store)
      : file_(file), store_(store), block_size_(block_size_for(file.size_hint())) {}

  std::int32_t run() {
    try {
      read_all();
    } catch (const std::bad_alloc&) {
      abandon();
      throw LogOutOfMemoryError();
    } catch (...) {
      abandon();
      throw;
    }
    file_.close();
    return static_cast<std::int32_t>(count_);
  }

 private:
  // Where the reader stands between two reads.
  enum class State {
    in_line,       // inside a line; its text so far is in pending_
    in_long_line,  // the same, the line over a block long: room for the file's rest is reserved
    after_cr,      // a CR closed the line in pending_; an LF may still follow
    line_start,    // a line end was consumed; the next byte decides whether data goes on
  };

  // How lines end; until the first CR or LF is met, either reads the same.
  enum class LineEnds {
    undecided,
    cr,  // CR or CR LF
    lf,  // LF or CR LF
  };

  static std::size_t block_size_for(std::optional<std::uint64_t> file_size) {
    if (file_size && *file_size < kBlockSize) {
      return std::max(static_cast<std::size_t>(*file_size) + 1, kMinBlockSize);
    }
    return kBlockSize;
  }

  // After a failure: the memory of the unfinished line goes first, so that
  // the program has it back at once, and the file is closed. The first
  // failure is the one to report.
  void abandon() {
    std::string().swap(pending_);
    block_.reset();
    try {
      file_.close();
    } catch (...) {
    }
  }

  // Each read goes into the block, or into the spare room of a long line,
  // which saves copying its bytes once more. What the read brings beyond
  // that line's end is then moved into the block, and the block is split.
  void read_all() {
    block_ = std::make_unique_for_overwrite<char[]>(block_size_);
    std::uint64_t bytes_read = 0;
    std::size_t last_read = 0;
    for (;;) {
      const std::size_t line_size = pending_.size();
      const bool into_line = reads_into_line(last_read);
      std::span<char> room(block_.get(), block_size_);
      if (into_line) {
        // No more than a block, since what follows the line's end moves there.
        pending_.resize(line_size + std::min(block_size_, pending_.capacity() - line_size));
        room = std::span<char>(pending_.data() + line_size, pending_.size() - line_size);
      }
      const std::size_t n = file_.read(room);
      if (into_line) {
        pending_.resize(line_size + n);
      }
      if (n == 0) {
        if (state_ != State::line_start) {
          store_pending();
        }
        return;
      }
      bytes_read += n;
      last_read = n;
      if (consume_block(into_line ? move_rest_to_block(line_size, n) : n)) {
        return;
      }
      reserve_long_line(bytes_read);
    }
  }

  // A long line is read straight into its scratch string, as long as the
  // reads fill the room there well (a file's do).
  bool reads_into_line(std::size_t last_read) const {
    return state_ == State::in_long_line &&
           pending_.capacity() - pending_.size() >= kMinDirectRead && last_read >= kMinDirectRead;
  }

  // The n bytes just read after the line's first line_size: those from the
  // line's end or a Ctrl-Z on go to the block. Gives how many.
  std::size_t move_rest_to_block(std::size_t line_size, std::size_t n) {
    const char* chunk = pending_.data() + line_size;
    const char* chunk_end = chunk + n;
    const char* ctrl_z = find(chunk, chunk_end, kCtrlZ);
    const char* line_end = find_line_end(chunk, ctrl_z != nullptr ? ctrl_z : chunk_end);
    const char* stop = line_end != nullptr ? line_end : ctrl_z;
    if (stop == nullptr) {
      return 0;
    }
    const auto rest = static_cast<std::size_t>(chunk_end - stop);
    std::memcpy(block_.get(), stop, rest);
    pending_.resize(line_size + static_cast<std::size_t>(stop - chunk));
    return rest;
  }

  // Splits the first n bytes of the block. Gives true when the data has
  // ended (a Ctrl-Z was found), so that nothing more must be read.
  bool consume_block(std::size_t n) {
    const char* p = block_.get();
    const char* end = p + n;
    const char* ctrl_z = find(p, end, kCtrlZ);
    if (ctrl_z != nullptr) {
      end = ctrl_z;
    }
    if (ends_ == LineEnds::undecided) {
      find_line_end(p, end);
    }
    return ends_ == LineEnds::lf ? consume<kLf>(p, end, ctrl_z != nullptr)
                                 : consume<kCr>(p, end, ctrl_z != nullptr);
  }

  // Splits [p, end) at kEnd: CR, which an LF right after belongs to, or LF,
  // which a CR right before belongs to, so that a line is complete once its
  // LF is met.
  template <char kEnd>
  bool consume(const char* p, const char* end, bool data_ends) {
    if (kEnd == kCr && state_ == State::after_cr) {
      if (p == end) {
        // A Ctrl-Z right after the CR: nothing left to consume.
        if (data_ends) {
          store_pending();
        }
        return data_ends;
      }
      if (*p == kLf) {
        ++p;
      }
      store_pending();
      state_ = State::line_start;
    }

    for (;;) {
      if (state_ == State::line_start) {
        if (p == end) {
          return data_ends;
        }
        // More data after a full store: the file is refused, and nothing
        // beyond the store's last entry is written.
        if (count_ == LineStore::kCapacity) {
          throw LogTooLongError();
        }
        state_ = State::in_line;
      }

      if (pending_.empty()) {
        p = split_whole_lines<kEnd>(p, end);
        if (state_ == State::line_start) {
          continue;
        }
      }
      const char* line_end = find(p, end, kEnd);
      if (line_end == nullptr) {
        if (data_ends) {
          finish_line(p, end);
          return true;
        }
        pending_.append(p, static_cast<std::size_t>(end - p));
        return false;
      }
      const char* text_end = line_end;
      const char* next = line_end + 1;
      if constexpr (kEnd == kCr) {
        if (next == end && !data_ends) {
          // Whether an LF follows the CR is decided by the next block.
          pending_.append(p, static_cast<std::size_t>(line_end - p));
          state_ = State::after_cr;
          return false;
        }
        if (next != end && *next == kLf) {
          ++next;
        }
      } else if (line_end != p && line_end[-1] == kCr) {
        --text_end;
      } else if (line_end == p && !pending_.empty() && pending_.back() == kCr) {
        // The block began with the LF.
        pending_.pop_back();
      }
      finish_line(p, text_end);
      p = next;
      state_ = State::line_start;
    }
  }

  // The first CR, or LF with LF line ends, in [p, end); the first CR or LF
  // while the line ends are undecided, which decides them.
  const char* find_line_end(const char* p, const char* end) {
    if (ends_ != LineEnds::undecided) {
      return find(p, end, ends_ == LineEnds::lf ? kLf : kCr);
    }
    const char* cr = find(p, end, kCr);
    if (const char* lf = find(p, cr != nullptr ? cr : end, kLf)) {
      ends_ = LineEnds::lf;
      return lf;
    }
    if (cr != nullptr) {
      ends_ = LineEnds::cr;
    }
    return cr;
  }

  // The bulk of a block: lines that begin at p and whose line end lies
  // wholly inside [p, end), with CR line ends the byte after the CR
  // included, go straight into their entries. kEnd is the line end's
  // character the lines are split at: CR, or LF with a CR before it dropped.
  // The counter stays in a register meanwhile. Gives where the first line
  // that is not so ended begins; when that is the block's end the state
  // becomes line_start.
  template <char kEnd>
  const char* split_whole_lines(const char* p, const char* end) {
    std::string* const entries = &store_[0];
    std::size_t count = count_;
    // Stores [p, line_end) and steps over its line end: the kEnd at
    // line_end, with CR line ends an LF after it too. Gives false when no
    // line may follow here: at the block's end, or with a full store.
    const auto store_line = [&](const char* line_end) {
      if constexpr (kEnd == kCr) {
        put_line(entries[count], p, line_end);
        p = line_end[1] == kLf ? line_end + 2 : line_end + 1;
      } else {
        put_line(entries[count], p, line_end != p && line_end[-1] == kCr ? line_end - 1 : line_end);
        p = line_end + 1;
      }
      ++count;
      if (p == end) {
        state_ = State::line_start;
        return false;
      }
      if (count == LineStore::kCapacity) {
        count_ = count;
        throw LogTooLongError();
      }
      return true;
    };
    // 64 bytes at a time, while more than 64 are left: the byte after a
    // CR found there is then inside the block.
    for (const char* base = p; end - base > 64; base += 64) {
      // Line ends before p were those of lines already taken.
      for (std::uint64_t ends = find_line_ends(base, p, kEnd); ends != 0; ends &= ends - 1) {
        if (!store_line(base + std::countr_zero(ends))) {
          count_ = count;
          return p;
        }
        // The line ends left all lie at or after the new p: the one taken
        // was followed by at most an LF.
      }
    }
    for (;;) {
      const char* line_end = find(p, end, kEnd);
      // With CR line ends the byte after the CR must be inside the block.
      if (line_end == nullptr || (kEnd == kCr && line_end + 1 == end)) {
        break;
      }
      if (!store_line(line_end)) {
        break;
      }
    }
    count_ = count;
    return p;
  }

  // Once a line has grown over a whole block it is probably the bulk of the
  // file: room for the rest of the file spares the doublings and their copies.
  void reserve_long_line(std::uint64_t bytes_read) {
    if (state_ != State::in_line || pending_.size() < kBlockSize) {
      return;
    }
    state_ = State::in_long_line;
    const std::optional<std::uint64_t> size = file_.size_hint();
    if (!size || *size <= bytes_read) {
      return;
    }
    const std::uint64_t wanted = pending_.size() + (*size - bytes_read);
    if (wanted < pending_.max_size()) {
      pending_.reserve(static_cast<std::size_t>(wanted));
    }
  }

  // A line ends at [begin, end) of the current block.
  void finish_line(const char* begin, const char* end) {
    if (pending_.empty()) {
      put_line(store_[count_], begin, end);
      ++count_;
      return;
    }
    pending_.append(begin, static_cast<std::size_t>(end - begin));
    store_pending();
  }

  void store_pending() {
    std::string& entry = store_[count_];
    if (pending_.size() < kBlockSize) {
      // A short line that merely crossed a block boundary: copying it keeps
      // the entry's buffer and leaves the scratch string's for the next.
      put_line(entry, pending_.data(), pending_.data() + pending_.size());
      pending_.clear();
    } else {
      entry.swap(pending_);
      // The entry's old text is of no more use: release it now.
      std::string().swap(pending_);
      // Room reserved for a rest of the file that held other lines too.
      if (entry.capacity() - entry.size() > entry.size() / 4 + kBlockSize) {
        entry.shrink_to_fit();
      }
    }
    ++count_;
  }

  ByteSource& file_;
  LineStore& store_;
  const std::size_t block_size_;   // from the file's size: a small file needs no large block
  std::unique_ptr<char[]> block_;  // what is read, but for the bulk of a long line
  std::string pending_;  // the line that crosses the block boundary, built until it is complete
  State state_ = State::in_line;  // steps into the first line at once: empty data is one line
  LineEnds ends_ = LineEnds::undecided;  // decided by the data's first CR or LF
  std::size_t count_ = 0;                // the lines stored so far
};

}  // namespace

std::int32_t Load_log(ByteSource& file, LineStore& store) {
  return LineReader(file, store).run();
}

}  // namespace davrinex
