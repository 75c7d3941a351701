#include "kaxCompressor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kTotalFrequency = 32768;   // every coding table sums to this
constexpr unsigned kPhraseSymbols = 1280;     // 512 coded-length matches, 512 same-length matches, 256 literals
constexpr unsigned kLengthSymbols = 256;
constexpr unsigned kSlots = 512;
constexpr unsigned kSlotMask = kSlots - 1;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint32_t kNormaliseLimit = 1u << 23;
// A sound stream needs only a few bytes past its end; a decoder that keeps reading zeros is
// looking at a foreign stream and would otherwise run until the claimed length is filled.
constexpr size_t kMaxOverread = 64;

// Adaptive frequencies of one alphabet. The coding table changes only at rescaling points, so the
// encoder and decoder see the same table for every symbol. Both alphabets have room for the larger
// one, so that the decoder can pick either through one pointer.
class FrequencyModel {
public:
    struct Code {
        uint32_t cum;
        uint32_t freq;
    };

    explicit FrequencyModel(unsigned symbols) : symbols_(symbols)
    {
        // 32768 increments dealt out one per symbol in turn.
        const uint32_t share = kTotalFrequency / symbols;
        const uint32_t rest = kTotalFrequency % symbols;
        uint32_t sum = 0;
        for (unsigned s = 0; s < symbols; ++s) {
            code_[s] = {sum, share + (s < rest ? 1 : 0)};
            sum += code_[s].freq;
        }
        code_[symbols] = {kTotalFrequency, 0};
        count_.fill(1);
        scale_ = 0;
        while (scale_ < 15 && symbols >= (1u << scale_))
            ++scale_;
        left_ = (1u << scale_) - symbols;
    }

    unsigned Symbols() const { return symbols_; }
    uint32_t Freq(unsigned s) const { return code_[s].freq; }
    uint32_t Cum(unsigned s) const { return code_[s].cum; }

    // True when counting one more symbol rescales the table.
    bool RescaleDue() const { return left_ == 1; }

    // Counts s when no rescaling is due.
    void Count(unsigned s)
    {
        ++count_[s];
        --left_;
    }

    // Counts s; true when the coding table changed.
    bool Update(unsigned s)
    {
        ++count_[s];
        if (--left_ == 0) [[unlikely]] {
            Rescale();
            return true;
        }
        return false;
    }

private:
    // Until the counts reach 2^15 the table is the counts scaled up to 2^15, rebuilt whenever their
    // total doubles; from then on the counts are halved each time their total reaches 2^15.
    [[gnu::noinline]] void Rescale()
    {
        if (scale_ > 14) {
            Rebuild(1);
            uint32_t total = 0;
            for (unsigned s = 0; s < symbols_; ++s) {
                count_[s] = std::max<uint32_t>(1, count_[s] >> 1);
                total += count_[s];
            }
            left_ = kTotalFrequency - total;
        } else {
            Rebuild(1u << (15 - scale_));
            ++scale_;
            left_ = 1u << (scale_ - 1);
        }
    }

    void Rebuild(uint32_t factor)
    {
        uint32_t sum = 0;
        for (unsigned s = 0; s < symbols_; ++s) {
            code_[s] = {sum, count_[s] * factor};
            sum += code_[s].freq;
        }
    }

    unsigned symbols_;
    std::array<uint32_t, kPhraseSymbols> count_;
    // Cumulative frequency and frequency of each symbol, and behind the last one the total.
    std::array<Code, kPhraseSymbols + 1> code_;
    unsigned scale_;
    uint32_t left_;   // counts until the next rescaling
};

class RangeEncoder {
public:
    explicit RangeEncoder(std::vector<uint8_t> &out) : out_(out) {}

    void Encode(FrequencyModel &model, unsigned s)
    {
        Normalise();
        const uint32_t r = range_ >> 14;
        const uint32_t old = low_;
        low_ += model.Cum(s) * r;   // wraps; the carry goes into the queued bytes
        range_ = static_cast<uint32_t>((uint64_t(model.Freq(s)) * r) >> 1);
        if (low_ < old)
            Carry();
        model.Update(s);
    }

    void Finish()
    {
        Normalise();
        const uint32_t old = low_;
        low_ += range_;
        if (low_ < old)
            Carry();
        range_ >>= 1;
        Normalise();
        if (range_ < (1u << 31))
            out_.push_back(static_cast<uint8_t>(low_ >> 24));
    }

private:
    void Normalise()
    {
        while (range_ <= kNormaliseLimit) {
            out_.push_back(static_cast<uint8_t>(low_ >> 24));
            low_ <<= 8;
            range_ <<= 8;
        }
    }

    void Carry()
    {
        for (size_t i = out_.size(); i-- > 0;)
            if (++out_[i] != 0)
                break;
    }

    std::vector<uint8_t> &out_;
    uint32_t low_ = 0;
    uint32_t range_ = 1u << 31;
};

// Decoding side of one alphabet: its model and the lookup from a cumulative value t to a symbol.
// The cumulative values are cut into blocks of 16; the entry of a block holds the symbol where it
// starts with that symbol's cumulative frequency and end (where the next one starts), and the
// frequency of the symbol after it, so that one load gives what the arithmetic needs for either.
// Only a value beyond those two (a block holding three or more symbols, all rare) walks on through
// the model: in scene text under 1% of the symbols. The entries are 8 bytes and the table small
// enough to stay in the cache.
class DecoderAlphabet {
public:
    struct Entry {
        uint16_t cum;
        uint16_t end;   // cum + freq, at most kTotalFrequency
        uint16_t nextFreq;
        uint16_t symbol;
    };
    struct Hit {
        unsigned symbol;
        uint32_t cum;
        uint32_t freq;
    };

    explicit DecoderAlphabet(unsigned symbols) : model_(symbols) { Index(); }

    const Entry &EntryOf(uint32_t t) const { return entries_[t >> kShift]; }

    // Symbol whose cumulative range holds t (t below kTotalFrequency).
    [[gnu::noinline]] Hit Walk(uint32_t t) const
    {
        unsigned s = EntryOf(t).symbol;
        while (model_.Cum(s + 1) <= t)
            ++s;
        return {s, model_.Cum(s), model_.Freq(s)};
    }

    void Update(unsigned s)
    {
        if (model_.Update(s)) [[unlikely]]
            Index();
    }

    // Counting alone, while no rescaling is due, leaves the index as it is.
    bool RescaleDue() const { return model_.RescaleDue(); }
    void Count(unsigned s) { model_.Count(s); }

private:
    static constexpr unsigned kShift = 4;
    static constexpr uint32_t kBlocks = kTotalFrequency >> kShift;

    [[gnu::noinline]] void Index()
    {
        // The symbol of a block is the last one that begins at or before the block's start: each
        // symbol is marked at the first block that starts inside it and the marks carried forward,
        // without the badly predicted loop of a walk.
        std::array<uint16_t, kBlocks + 1> first{};
        for (unsigned s = 0; s < model_.Symbols(); ++s)
            first[(model_.Cum(s) + (1u << kShift) - 1) >> kShift] = static_cast<uint16_t>(s);
        unsigned s = 0;
        for (uint32_t b = 0; b < kBlocks; ++b) {
            s = std::max<unsigned>(s, first[b]);
            // Behind the last symbol the model holds a frequency of 0.
            entries_[b] = {static_cast<uint16_t>(model_.Cum(s)),
                           static_cast<uint16_t>(model_.Cum(s) + model_.Freq(s)),
                           static_cast<uint16_t>(model_.Freq(s + 1)), static_cast<uint16_t>(s)};
        }
    }

    FrequencyModel model_;
    std::array<Entry, kBlocks> entries_;
};

// Range decoder; bytes past the end of the stream read as zero. The state is normalised right after
// each symbol, so that the next one can start at once.
//
// The symbols form one long chain of dependent steps: a division, a table load, a multiplication
// and the normalisation each. Its choices (which of a block's two symbols, how many bytes to
// shift in) are as good as random, and a wrongly guessed branch there stalls the whole chain, so
// they are made by conditional moves: every candidate is worked out beside the others and the
// right one picked once the condition is known. Compilers turn a plain `?:` on values this dear
// into a branch, hence the x86-64 form.
class RangeDecoder {
public:
    // Stands for the symbol of a failed Decode; after one, every further Decode fails alike.
    static constexpr unsigned kFailed = kPhraseSymbols;
    // Room for the last bytes of a stream and the zeros read past it, up to the overrun.
    static constexpr size_t kTail = 3 + kMaxOverread + 5;

    // `tail` (kTail bytes) takes the stream's end once the decoder gets near it; a stream of fewer
    // than four bytes is read there from the start.
    RangeDecoder(const uint8_t *in, size_t size, uint8_t *tail)
        : in_(in), size_(size), tail_(tail), at_(in), limit_(size >= 4 ? in + size - 4 : nullptr)
    {
        if (size < 4)
            ToTail();
        // The range starts at 128 and takes in three bytes after the first.
        code_ = at_[0];
        for (unsigned i = 1; i < 4; ++i)
            code_ = (code_ << 8) | at_[i];
        at_ += 4;
        r_ = (128u << 24) >> 14;
    }

    // The symbol whose range holds the coded value, or kFailed on a value beyond every symbol or a
    // stream read far past its end.
    [[gnu::always_inline]] unsigned Decode(DecoderAlphabet &alphabet)
    {
        unsigned symbol = kFailed;
        Step<false>(alphabet, symbol);
        return symbol;
    }

    // Decode for the common case alone, which calls out for nothing: false, with nothing changed,
    // when the symbol wants more (the stream's end near, a walk through the model, a rescaling or
    // a failure), which Decode then does.
    [[gnu::always_inline]] bool DecodeCommon(DecoderAlphabet &alphabet, unsigned &symbol)
    {
        return Step<true>(alphabet, symbol);
    }

private:
    // Decode, or with kCommon DecodeCommon.
    template <bool kCommon>
    [[gnu::always_inline]] bool Step(DecoderAlphabet &alphabet, unsigned &symbol)
    {
        if (at_ > limit_ && (kCommon || !ToTail())) [[unlikely]]
            return false;
        if (kCommon && alphabet.RescaleDue()) [[unlikely]]
            return false;
        const uint32_t r = r_;
        const uint32_t t = code_ / r;
        if (t >= kTotalFrequency) [[unlikely]]   // beyond every symbol: not a stream of ours
            return false;
        const DecoderAlphabet::Entry &entry = alphabet.EntryOf(t);
        // The range of the block's symbol and of the one after it; products below 2^32 as the
        // frequencies are below 2^15 and r at most 2^17 (the second's start only matters when it is
        // below 2^15). Both starts are multiplied, not one added to the other, as the second's
        // start is on the way to the next division.
        const uint32_t low0 = entry.cum * r;
        const uint32_t low1 = entry.end * r;
        const uint32_t twice1 = entry.nextFreq * r;
        Pick pick{low0, low1 - low0, entry.symbol};
        pick.Second(t, entry.end, low1, twice1);
        uint32_t low = pick.low;
        uint32_t twice = pick.twice;
        unsigned s = pick.symbol;
        if (code_ - low >= twice) [[unlikely]] {   // beyond both (the difference wraps below low)
            if (kCommon)
                return false;
            const DecoderAlphabet::Hit hit = alphabet.Walk(t);
            s = hit.symbol;
            low = hit.cum * r;
            twice = hit.freq * r;
        }
        if (kCommon)
            alphabet.Count(s);
        else
            alphabet.Update(s);
        // The new range is twice >> 1. Its normalisation wants no byte, one or two (range <= 2^23
        // is twice <= 2^24 + 1; two when range <= 2^15, at most two as range is at least 2^8).
        // The code less its low part, shifted by one byte, two or none: the shifts are worked out
        // on the code before the subtraction, which wraps the same way. Only r, the new range
        // >> 14, is kept.
        const uint8_t *at = at_;   // moved on by the bytes taken in
        const uint64_t ahead = uint64_t(code_) << 16 | uint32_t(at[0]) << 8 | at[1];   // and two bytes
        Normalised n{uint32_t(ahead >> 8) - (low << 8), twice >> 7};
        n.Pick(twice, {code_ - low, twice >> 15}, {uint32_t(ahead) - (low << 16), (twice >> 1) << 2}, at);
        at_ = at;   // through a local: a member as an asm operand keeps the decoder in memory
        code_ = n.code;
        r_ = n.r;
        symbol = s;
        return true;
    }

    // Moves the reading to a copy of the stream's last bytes followed by zeros, so that the same
    // code reads on past the end; false when already there, as the stream is read far past its end.
    bool ToTail()
    {
        if (in_ == tail_)
            return false;
        const size_t from = size_ >= 4 ? size_ - 3 : 0;   // the bytes behind limit_
        std::memset(tail_, 0, kTail);
        if (size_ > from)
            std::memcpy(tail_, in_ + from, size_ - from);
        at_ = tail_ + (at_ - (in_ + from));
        limit_ = tail_ + (size_ + kMaxOverread - from);
        in_ = tail_;
        return at_ <= limit_;
    }

    // The symbol of a block and its range, or those of the symbol after it.
    struct Pick {
        uint32_t low;
        uint32_t twice;
        unsigned symbol;

        // Becomes the symbol after when t is not below the block symbol's end.
        [[gnu::always_inline]] void Second(uint32_t t, uint32_t end, uint32_t low1, uint32_t twice1)
        {
#if defined(__x86_64__) && defined(__GNUC__)
            asm("cmpl %[end], %[t]\n\t"
                "cmovae %[low1], %[low]\n\t"
                "cmovae %[twice1], %[twice]\n\t"
                "sbbl $-1, %[symbol]"   // + 1 unless t < end
                : [low] "+&r"(low), [twice] "+&r"(twice), [symbol] "+&r"(symbol)
                : [t] "r"(t), [end] "r"(end), [low1] "r"(low1), [twice1] "r"(twice1)
                : "cc");
#else
            const bool second = t >= end;
            low = second ? low1 : low;
            twice = second ? twice1 : twice;
            symbol += second;
#endif
        }
    };

    // The decoder's state after a symbol and the one byte it took in.
    struct Normalised {
        uint32_t code;
        uint32_t r;   // range >> 14

        // Becomes `none` when twice > 2^24 + 1 and `two` when twice <= 2^16 + 1; `at` moves on by
        // the bytes taken in, on the flags of the same comparisons.
        [[gnu::always_inline]] void Pick(uint32_t twice, const Normalised &none, const Normalised &two,
                                         const uint8_t *&at)
        {
#if defined(__x86_64__) && defined(__GNUC__)
            asm("cmpl $0x1000002, %[twice]\n\t"
                "cmovae %[code0], %[code]\n\t"
                "cmovae %[r0], %[r]\n\t"
                "adcq $0, %[at]\n\t"   // + 1 when twice <= 2^24 + 1
                "cmpl $0x10002, %[twice]\n\t"
                "cmovb %[code2], %[code]\n\t"
                "cmovb %[r2], %[r]\n\t"
                "adcq $0, %[at]"   // + 1 when twice <= 2^16 + 1
                : [code] "+&r"(code), [r] "+&r"(r), [at] "+&r"(at)
                : [twice] "r"(twice), [code2] "r"(two.code), [r2] "r"(two.r), [code0] "r"(none.code),
                  [r0] "r"(none.r)
                : "cc");
#else
            at += (twice <= (1u << 24) + 1) + (twice <= (1u << 16) + 1);
            if (twice <= (1u << 16) + 1)
                *this = two;
            else if (twice > (1u << 24) + 1)
                *this = none;
#endif
        }
    };

    const uint8_t *in_;   // the stream, or near its end the tail
    size_t size_;
    uint8_t *tail_;
    // Up to limit_, two more bytes can be read at at_: in the stream while four remain, in the tail
    // until the stream counts as overrun (at_ past its end + kMaxOverread).
    const uint8_t *at_;
    const uint8_t *limit_;
    uint32_t code_;
    uint32_t r_;   // range >> 14, the divisor of the next symbol
};

// Dictionary of one context (the byte before a phrase): the last 512 phrase starts.
struct PhraseTable {
    uint16_t head = 0;
    uint16_t used = 0;
    // Start and length of each phrase side by side: a phrase met again is one cache line away.
    struct Phrase {
        uint32_t pos;
        uint32_t len;
    };
    std::array<Phrase, kSlots> slot{};

    void Enter(uint32_t position, uint32_t length)
    {
        slot[head] = {position, length};
        used = std::max<uint16_t>(used, head + 1);
        head = (head + 1) & kSlotMask;
    }
};

// The encoder's table also chains the slots by the hash of their first two bytes.
struct EncoderTable : PhraseTable {
    std::array<uint16_t, kSlots> chain;
    std::array<uint16_t, kSlots> next;
    std::array<uint16_t, kSlots> prev;
    std::array<uint16_t, kSlots> hash{};

    EncoderTable()
    {
        chain.fill(kNone);
        next.fill(kNone);
        prev.fill(kNone);
    }

    void Enter(uint32_t position, uint32_t length, unsigned h)
    {
        const uint16_t s = head;
        if (s < used) {
            if (prev[s] == kNone)
                chain[hash[s]] = next[s];
            else
                next[prev[s]] = next[s];
            if (next[s] != kNone)
                prev[next[s]] = prev[s];
        }
        hash[s] = static_cast<uint16_t>(h);
        next[s] = chain[h];
        prev[s] = kNone;
        if (chain[h] != kNone)
            prev[chain[h]] = s;
        chain[h] = s;
        PhraseTable::Enter(position, length);
    }
};

// One table per preceding byte, made when the byte first occurs: short texts touch few of them.
template <class Table>
class ContextTables {
public:
    Table &Ref(uint8_t context)
    {
        std::unique_ptr<Table> &table = tables_[context];
        if (!table)
            table = std::make_unique<Table>();
        return *table;
    }

private:
    std::array<std::unique_ptr<Table>, 256> tables_;
};

unsigned PairHash(const uint8_t *text, uint32_t n, uint32_t at)
{
    const unsigned x0 = text[at];
    const unsigned x1 = at + 1 < n ? text[at + 1] : 0;
    return x1 ^ (x0 << 1);
}

void EncodeLength(RangeEncoder &coder, FrequencyModel &model, uint32_t length)
{
    const uint32_t v = length + 1;
    if (v <= 255) {
        coder.Encode(model, v);
    } else if (v <= 65535) {
        coder.Encode(model, 2);
        coder.Encode(model, v >> 8);
        coder.Encode(model, v & 255);
    } else if (v <= 16777215) {
        coder.Encode(model, 1);
        coder.Encode(model, v >> 16);
        coder.Encode(model, (v >> 8) & 255);
        coder.Encode(model, v & 255);
    } else {
        coder.Encode(model, 0);
        coder.Encode(model, v >> 24);
        coder.Encode(model, (v >> 16) & 255);
        coder.Encode(model, (v >> 8) & 255);
        coder.Encode(model, v & 255);
    }
}

// Spare bytes behind the text being thawed: a phrase is copied in whole blocks of 16, the last of
// which may run past the phrase into bytes the next phrases overwrite.
constexpr size_t kCopySlack = 32;
constexpr uint32_t kCopyBlock = 16;

// Copies `length` bytes from `source` to `to` (below it) within one buffer that has kCopySlack bytes
// to spare behind `to + length`.
inline void CopyPhrase(uint8_t *bytes, uint32_t source, uint32_t to, uint32_t length)
{
    const uint32_t distance = to - source;
    if (distance >= kCopyBlock) [[likely]] {
        // Every block reads bytes written before it.
        uint32_t done = 0;
        do {
            std::memcpy(bytes + to + done, bytes + source + done, kCopyBlock);
            done += kCopyBlock;
        } while (done < length);
        return;
    }
    // The source overlaps the bytes being written, which repeat every `distance` bytes: copied in
    // steps of that many, each step's source already written.
    uint32_t done = 0;
    if (distance == 1) {
        std::memset(bytes + to, bytes[source], length);
        done = length;
    }
    while (done < length) {
        const uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(length - done, uint64_t(distance) + done));
        std::memcpy(bytes + to + done, bytes + source, step);
        done += step;
    }
}

// What a symbol is: 0 a phrase symbol, 1 the first byte of a match length, k >= 2 one of the further
// bytes of a long length with k - 2 more after it. A symbol travels tagged with what it is, as
// (what << kTagShift) | value. kFollow[tagged symbol] is what the next one is: a first length byte
// after a match symbol below 512; after a first length byte below 3, 4 - that many more bytes; else
// a phrase symbol. A table rather than tests, as a branch there would be badly predicted and hold
// up the decoding. The failed symbol is followed by a phrase symbol, which fails again.
constexpr unsigned kWants = 6;
constexpr unsigned kTagShift = 11;
constexpr unsigned kLengthTag = 1u << kTagShift;   // a first length byte of value 0
constexpr auto kFollow = [] {
    std::array<uint8_t, kWants << kTagShift> follow{};
    for (unsigned s = 0; s < kPhraseSymbols; ++s) {
        follow[s] = s < 512 ? 1 : 0;
        follow[kLengthTag | s] = s < 3 ? static_cast<uint8_t>(5 - s) : 0;
        for (unsigned want = 2; want < kWants; ++want)
            follow[want << kTagShift | s] = want > 2 ? static_cast<uint8_t>(want - 1) : 0;
    }
    return follow;
}();

// The decoder's dictionary of one context: where each phrase starts, its length, and its last byte,
// the context after it: a phrase met again whole gives the next context without a trip to the text,
// often far back. How many phrases were entered is kept apart, in one array for all contexts, so
// that finding a slot waits for one load rather than a pointer and then a load.
struct DecoderTable {
    struct Phrase {
        uint32_t pos;
        uint32_t len;
    };
    std::array<Phrase, kSlots> slot;
    std::array<uint8_t, kSlots> last;
};

// The slot that the phrase symbol t names in a table holding `count` phrases, or kSlots when the
// slot is not filled yet: the offset counts from the oldest of the last 512 phrases, and slots not
// yet filled are the ones below 512 - count.
[[gnu::always_inline]] inline unsigned SlotOf(unsigned t, uint32_t count)
{
    const unsigned r = t & kSlotMask;
    return count < kSlots - r ? kSlots : (count + r) & kSlotMask;
}

// The output buffer: it grows with what the stream really gives, as a lying size must not cost
// its claim.
struct ThawBuffer {
    std::vector<uint8_t> &out;
    uint8_t *bytes;
    uint32_t room;   // bytes that may be written before the buffer grows

    ThawBuffer(std::vector<uint8_t> &o, uint32_t n, size_t inSize) : out(o)
    {
        out.resize(std::min<size_t>(n, inSize * 8 + 4096) + kCopySlack);
        bytes = out.data();
        room = static_cast<uint32_t>(out.size() - kCopySlack);
    }

    [[gnu::noinline]] void Grow(uint32_t n, uint64_t need)
    {
        out.resize(static_cast<size_t>(std::min<uint64_t>(n, std::max<uint64_t>(need, uint64_t(room) * 2))) +
                   kCopySlack);
        bytes = out.data();
        room = static_cast<uint32_t>(out.size() - kCopySlack);
    }
};

// Decoder proper; `out` holds exactly n bytes when it succeeds.
//
// The range decoder's symbols form one long chain of dependent steps, and the loop is shaped so that
// nothing else holds that chain up: the alphabet of each symbol is picked by a table from the
// symbols before it rather than by a branch, and the decoder runs two symbols ahead of the text.
// A badly predicted branch of the text's side (literal or match, stored or coded length) throws away
// the work begun after it; two symbols ahead, the decoding in flight is older than the branch and
// the refetched code is back before that decoding ends. The symbols decoded ahead may lie beyond the
// end of the stream; a failure counts only once the text needs the symbol.
//
// The common cases of both sides run in an inner loop that calls no function: with a call in the
// loop, the compiler keeps the decoder's state in memory throughout. Anything else (the stream's
// end, a rescaling, a walk, a buffer to grow, a length of several bytes, an overlapping copy, a
// failure) leaves it for one round of the full code.
//
// The text's state lives in locals rather than in an object, which leaves the compiler free to
// keep it in registers.
bool Thaw(const uint8_t *in, size_t inSize, uint32_t n, std::vector<uint8_t> &out)
{
    if (n == 0) {
        out.clear();
        return true;
    }
    ThawBuffer buffer(out, n, inSize);
    // Side by side, so that the alphabet of a symbol is an offset rather than a pointer to load.
    struct Alphabets {
        DecoderAlphabet a[2] = {DecoderAlphabet(kPhraseSymbols), DecoderAlphabet(kLengthSymbols)};
    };
    const auto alphabets = std::make_unique<Alphabets>();
    DecoderAlphabet *const base = alphabets->a;
    // One table per preceding byte, made when the byte first occurs: short texts touch few of them.
    std::array<std::unique_ptr<DecoderTable>, 256> tables;
    std::array<uint32_t, 256> entered{};   // phrases entered into each table
    uint8_t tail[RangeDecoder::kTail];
    RangeDecoder coder(in, inSize, tail);

    uint32_t p = 0;         // bytes of text written
    unsigned context = 0;   // the byte before p
    // The match under way: its source and its length + 1 as gathered so far.
    uint32_t source = 0;
    uint64_t value = 0;

    // Enters the phrase of `length` bytes at p, just written, whose last byte is `next`, into
    // `table`, the table of the context, which holds `count` phrases; and moves on past it.
    const auto enter = [&](DecoderTable *table, uint32_t count, uint32_t length, unsigned next)
        __attribute__((always_inline)) {
        table->slot[count & kSlotMask] = {p, length};
        table->last[count & kSlotMask] = static_cast<uint8_t>(next);
        entered[context] = count + 1;
        p += length;
        context = next;
    };

    // Acts on the tagged symbol t, followed by the tagged symbol `after`: false when the text is
    // complete (p == n) or the stream broken (p < n).
    const auto take = [&](unsigned t, unsigned after) __attribute__((always_inline)) -> bool {
        if (t < 1024) {
            const uint32_t count = entered[context];
            const unsigned slot = SlotOf(t, count);
            if (slot == kSlots)
                return false;
            // Entered phrases mean that the table exists.
            DecoderTable *const table = tables[context].get();
            source = table->slot[slot].pos;
            const uint32_t length = table->slot[slot].len;
            if (t < 512)
                return true;   // the length follows
            // A phrase met again whole.
            const unsigned next = table->last[slot];
            if (length > buffer.room - p) [[unlikely]] {
                if (length > n - p)
                    return false;
                buffer.Grow(n, uint64_t(p) + length);
            }
            if (p - source >= kCopyBlock && length <= 2 * kCopyBlock) [[likely]] {
                std::memcpy(buffer.bytes + p, buffer.bytes + source, kCopyBlock);
                std::memcpy(buffer.bytes + p + kCopyBlock, buffer.bytes + source + kCopyBlock, kCopyBlock);
            } else {
                CopyPhrase(buffer.bytes, source, p, length);
            }
            enter(table, count, length, next);
            return p < n;
        }
        if (t < kLengthTag) {
            const unsigned next = t - 1024;
            if (next >= 256) [[unlikely]]
                return false;   // the failed symbol
            if (p >= buffer.room) [[unlikely]]
                buffer.Grow(n, uint64_t(p) + 1);
            buffer.bytes[p] = static_cast<uint8_t>(next);
            // The first phrase has no preceding byte, so no dictionary: nothing is entered.
            if (p == 0) [[unlikely]] {
                p = 1;
                context = next;
                return p < n;
            }
            std::unique_ptr<DecoderTable> &table = tables[context];
            if (!table) [[unlikely]]
                table = std::make_unique<DecoderTable>();
            enter(table.get(), entered[context], 1, next);
            return p < n;
        }
        uint32_t length;
        if (t - (kLengthTag + 3) < 253 && after < kLengthTag) [[likely]] {
            length = t - (kLengthTag + 1);
        } else {
            const unsigned want = t >> kTagShift;
            const unsigned s = t & (kLengthTag - 1);
            if (s >= kLengthSymbols)
                return false;   // the failed symbol
            value = want == 1 ? (s >= 3 ? s : 0) : (value << 8) | s;
            if (after >= kLengthTag)
                return true;
            if (value < 2 || value - 1 > n - p)
                return false;
            length = static_cast<uint32_t>(value - 1);
        }
        // Every entry lies before p, and so does the source of a match.
        if (length > buffer.room - p) [[unlikely]] {
            if (length > n - p)
                return false;
            buffer.Grow(n, uint64_t(p) + length);
        }
        // The next phrase's context is the match's last byte: read from the source, where it is
        // already written, rather than from the copy just stored.
        unsigned next;
        const uint32_t distance = p - source;
        if (distance >= std::max(length, kCopyBlock) && length <= 2 * kCopyBlock) [[likely]] {
            next = buffer.bytes[source + length - 1];
            std::memcpy(buffer.bytes + p, buffer.bytes + source, kCopyBlock);
            std::memcpy(buffer.bytes + p + kCopyBlock, buffer.bytes + source + kCopyBlock, kCopyBlock);
        } else {
            const uint32_t last = source + length - 1;
            const bool overlaps = last >= p;
            next = buffer.bytes[overlaps ? source : last];
            CopyPhrase(buffer.bytes, source, p, length);
            if (overlaps)
                next = buffer.bytes[p + length - 1];
        }
        enter(tables[context].get(), entered[context], length, next);
        return p < n;
    };

    // take for the common cases, none of which calls out, and for phrases that end before `bound`
    // (the buffer's room or the end of the text, whichever comes first), so that neither the text
    // is complete nor the buffer full after them: false, with nothing changed, for all others.
    uint32_t bound = 0;
    const auto takeCommon = [&](unsigned t, unsigned after) __attribute__((always_inline)) -> bool {
        uint32_t length;
        unsigned next;
        uint32_t from;
        if (t < 1024) {
            const uint32_t count = entered[context];
            const unsigned slot = SlotOf(t, count);
            if (slot == kSlots)
                return false;
            DecoderTable *const table = tables[context].get();
            from = table->slot[slot].pos;
            if (t < 512) {
                source = from;
                return true;
            }
            length = table->slot[slot].len;
            next = table->last[slot];
            if (length >= bound - p || p - from < kCopyBlock) [[unlikely]]
                return false;
        } else if (t < kLengthTag) {
            next = t - 1024;
            if (next >= 256 || p + 1 >= bound || p == 0 || !tables[context]) [[unlikely]]
                return false;
            buffer.bytes[p] = static_cast<uint8_t>(next);
            enter(tables[context].get(), entered[context], 1, next);
            return true;
        } else if (t - (kLengthTag + 3) < 253 && after < kLengthTag) [[likely]] {
            length = t - (kLengthTag + 1);
            from = source;
            if (length >= bound - p || p - from < std::max(length, kCopyBlock)) [[unlikely]]
                return false;
            // The context after the match read from its source, written already, not from the copy.
            next = buffer.bytes[from + length - 1];
        } else {
            return false;
        }
        // The source lies a block or more back, so that every block reads bytes written before it;
        // two blocks at the least, which hold most phrases without a loop.
        std::memcpy(buffer.bytes + p, buffer.bytes + from, kCopyBlock);
        std::memcpy(buffer.bytes + p + kCopyBlock, buffer.bytes + from + kCopyBlock, kCopyBlock);
        for (uint32_t done = 2 * kCopyBlock; done < length; done += kCopyBlock) [[unlikely]]
            std::memcpy(buffer.bytes + p + done, buffer.bytes + from + done, kCopyBlock);
        enter(tables[context].get(), entered[context], length, next);
        return true;
    };

    unsigned t0 = coder.Decode(base[0]);
    unsigned want = kFollow[t0];
    unsigned t1 = want << kTagShift | coder.Decode(base[want != 0]);
    for (;;) {
        bound = std::min(buffer.room, n);
        unsigned t2;
        for (;;) {
            want = kFollow[t1];
            unsigned s;
            if (!coder.DecodeCommon(base[want != 0], s)) [[unlikely]] {
                t2 = want << kTagShift | coder.Decode(base[want != 0]);
                break;
            }
            t2 = want << kTagShift | s;
            if (!takeCommon(t0, t1)) [[unlikely]]
                break;
            t0 = t1;
            t1 = t2;
        }
        if (!take(t0, t1)) [[unlikely]]
            break;
        t0 = t1;
        t1 = t2;
    }
    if (p < n)
        return false;
    out.resize(n);   // drops the spare bytes
    return true;
}

} // namespace

bool kaxCompressor::Compress(const uint8_t *text, size_t size, std::vector<uint8_t> &out)
{
    out.clear();
    if (size > kMaxInput)
        return false;
    const uint32_t n = static_cast<uint32_t>(size);
    ContextTables<EncoderTable> tables;
    FrequencyModel phrases(kPhraseSymbols);
    FrequencyModel lengths(kLengthSymbols);
    out.reserve(size / 3 + 16);
    RangeEncoder coder(out);

    uint32_t c = 0;
    uint32_t last = 0;
    while (c < n) {
        uint32_t best = 0;   // best match length
        unsigned bestSlot = 0;
        EncoderTable &table = tables.Ref(text[last]);
        if (c > 0 && table.used > 0) {
            for (uint16_t s = table.chain[PairHash(text, n, c)]; s != kNone; s = table.next[s]) {
                const uint32_t q = table.slot[s].pos;
                // Test the byte that would make it longer first: most candidates fail there.
                if (text[q + best] != text[c + best])
                    continue;
                uint32_t k = 0;
                while (k < best && text[q + k] == text[c + k])
                    ++k;
                if (k < best)
                    continue;
                k = best + 1;
                while (c + k < n && text[q + k] == text[c + k])
                    ++k;
                best = k;
                bestSlot = s;
                if (c + best == n)
                    break;
            }
        }

        if (best >= 2) {
            const unsigned r = (bestSlot - table.head) & kSlotMask;
            if (best == table.slot[bestSlot].len) {
                coder.Encode(phrases, 512 + r);
            } else {
                coder.Encode(phrases, r);
                EncodeLength(coder, lengths, best);
            }
            c += best;
        } else {
            coder.Encode(phrases, 1024 + text[c]);
            c += 1;
        }

        if (last < c - 1) {
            table.Enter(last + 1, best, PairHash(text, n, last + 1));
            last = c - 1;
        }
    }
    coder.Finish();
    return true;
}

bool kaxCompressor::Decompress(const uint8_t *in, size_t inSize, size_t textSize, std::vector<uint8_t> &out)
{
    // The buffer is not cleared first: every byte of the text is written, and a buffer used again
    // then need not be filled with zeros before.
    if (textSize > kMaxInput || !Thaw(in, inSize, static_cast<uint32_t>(textSize), out)) {
        out.clear();
        return false;
    }
    return true;
}
