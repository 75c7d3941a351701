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
// starts with that symbol's cumulative frequency and frequency, and the frequency of the symbol
// after it, so that one load gives what the arithmetic needs for either. Only a value beyond those
// two (a block holding three or more symbols, all rare) walks on through the model: in scene text
// under 1% of the symbols. The entries are 8 bytes and the table small enough to stay in the cache.
class DecoderAlphabet {
public:
    struct Entry {
        uint16_t cum;
        uint16_t freq;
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
            entries_[b] = {static_cast<uint16_t>(model_.Cum(s)), static_cast<uint16_t>(model_.Freq(s)),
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

    RangeDecoder(const uint8_t *in, size_t size)
        : in_(in), size_(size), at_(1), fastLimit_(size >= 4 ? size - 4 : 0),
          code_(size > 0 ? in[0] : 0)
    {
        SlowNormalise();
    }

    // The symbol whose range holds the coded value, or kFailed on a value beyond every symbol or a
    // stream read far past its end.
    [[gnu::always_inline]] unsigned Decode(DecoderAlphabet &alphabet)
    {
        if (at_ > fastLimit_ && Overrun()) [[unlikely]]
            return kFailed;
        const uint32_t r = r_;
        const uint32_t t = code_ / r;
        if (t >= kTotalFrequency) [[unlikely]]   // beyond every symbol: not a stream of ours
            return kFailed;
        const DecoderAlphabet::Entry &entry = alphabet.EntryOf(t);
        // The range of the block's symbol and of the one after it; products below 2^32 as the
        // frequencies are below 2^15 and r at most 2^17 (the second's start only matters when it is
        // below 2^15).
        const uint32_t low0 = entry.cum * r;
        const uint32_t twice0 = entry.freq * r;
        const uint32_t low1 = low0 + twice0;
        const uint32_t twice1 = entry.nextFreq * r;
        Pick pick{low0, twice0, entry.symbol};
        pick.Second(t - entry.cum, entry.freq, low1, twice1);
        uint32_t low = pick.low;
        uint32_t twice = pick.twice;
        unsigned symbol = pick.symbol;
        if (code_ - low >= twice) [[unlikely]] {   // beyond both (the difference wraps below low)
            const DecoderAlphabet::Hit hit = alphabet.Walk(t);
            symbol = hit.symbol;
            low = hit.cum * r;
            twice = hit.freq * r;
        }
        alphabet.Update(symbol);
        // The new range is twice >> 1. Its normalisation wants no byte, one or two (range <= 2^23
        // is twice <= 2^24 + 1; two when range <= 2^15, at most two as range is at least 2^8).
        if (at_ <= fastLimit_) [[likely]] {
            const uint8_t *at = in_ + at_;
            // The code less its low part, shifted by one byte, two or none: the shifts are worked
            // out on the code before the subtraction, which wraps the same way. Only r, the new
            // range >> 14, is kept: the range itself matters on the slow path alone, which starts
            // again from twice.
            Normalised n{((code_ << 8) | at[0]) - (low << 8), twice >> 7};
            n.Pick(twice, {code_ - low, twice >> 15},
                   {((code_ << 16) | uint32_t(at[0]) << 8 | at[1]) - (low << 16), (twice >> 1) << 2});
            code_ = n.code;
            r_ = n.r;
            at_ += (twice <= (1u << 24) + 1) + (twice <= (1u << 16) + 1);
        } else {
            code_ -= low;
            range_ = twice >> 1;
            SlowNormalise();
        }
        return symbol;
    }

private:
    // The symbol of a block and its range, or those of the symbol after it.
    struct Pick {
        uint32_t low;
        uint32_t twice;
        unsigned symbol;

        // Becomes the symbol after when `offset` (t less the block symbol's start) is not below
        // the block symbol's frequency.
        [[gnu::always_inline]] void Second(uint32_t offset, uint32_t freq, uint32_t low1, uint32_t twice1)
        {
#if defined(__x86_64__) && defined(__GNUC__)
            asm("cmpl %[freq], %[offset]\n\t"
                "cmovae %[low1], %[low]\n\t"
                "cmovae %[twice1], %[twice]\n\t"
                "sbbl $-1, %[symbol]"   // + 1 unless offset < freq
                : [low] "+&r"(low), [twice] "+&r"(twice), [symbol] "+&r"(symbol)
                : [offset] "r"(offset), [freq] "r"(freq), [low1] "r"(low1), [twice1] "r"(twice1)
                : "cc");
#else
            const bool second = offset >= freq;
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

        // Becomes `none` when twice > 2^24 + 1 and `two` when twice <= 2^16 + 1.
        [[gnu::always_inline]] void Pick(uint32_t twice, const Normalised &none, const Normalised &two)
        {
#if defined(__x86_64__) && defined(__GNUC__)
            asm("cmpl $0x10001, %[twice]\n\t"
                "cmovbe %[code2], %[code]\n\t"
                "cmovbe %[r2], %[r]\n\t"
                "cmpl $0x1000001, %[twice]\n\t"
                "cmova %[code0], %[code]\n\t"
                "cmova %[r0], %[r]"
                : [code] "+&r"(code), [r] "+&r"(r)
                : [twice] "r"(twice), [code2] "r"(two.code), [r2] "r"(two.r), [code0] "r"(none.code),
                  [r0] "r"(none.r)
                : "cc");
#else
            if (twice <= (1u << 16) + 1)
                *this = two;
            else if (twice > (1u << 24) + 1)
                *this = none;
#endif
        }
    };

    // at_ counts the bytes read, past the fast limit only on the slow path.
    bool Overrun() const { return at_ > size_ + kMaxOverread; }

    void SlowNormalise()
    {
        while (range_ <= kNormaliseLimit) {
            code_ = (code_ << 8) | (at_ < size_ ? in_[at_] : 0);
            ++at_;
            range_ <<= 8;
        }
        r_ = range_ >> 14;
    }

    const uint8_t *in_;
    size_t size_;
    size_t at_;
    size_t fastLimit_;   // while at_ is at most this, four bytes remain
    uint32_t code_;
    uint32_t range_ = 128;   // kept on the slow path only
    uint32_t r_ = 0;         // range >> 14, the divisor of the next symbol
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

// The decoder's table also keeps the last byte of each phrase, the context after it: a phrase met
// again whole gives the next context without a trip to the text, often far back.
struct DecoderTable : PhraseTable {
    std::array<uint8_t, kSlots> last{};

    void Enter(uint32_t position, uint32_t length, uint8_t lastByte)
    {
        last[head] = lastByte;
        PhraseTable::Enter(position, length);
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
// bytes of a long length with k - 2 more after it. kFollow[what the current symbol is][its value] is
// what the next one is: a first length byte after a match symbol below 512; after a first length
// byte below 3, 4 - that many more bytes; else a phrase symbol. A table rather than tests, as a
// branch there would be badly predicted and hold up the decoding. The failed symbol is followed by a
// phrase symbol, which fails again.
constexpr unsigned kWants = 6;
constexpr auto kFollow = [] {
    std::array<std::array<uint8_t, RangeDecoder::kFailed + 1>, kWants> follow{};
    for (unsigned s = 0; s < kPhraseSymbols; ++s) {
        follow[0][s] = s < 512 ? 1 : 0;
        follow[1][s] = s < 3 ? static_cast<uint8_t>(5 - s) : 0;
        for (unsigned want = 2; want < kWants; ++want)
            follow[want][s] = want > 2 ? static_cast<uint8_t>(want - 1) : 0;
    }
    return follow;
}();

// The text being thawed, built phrase by phrase from the symbols of the range decoder.
class Thawing {
public:
    enum class Step { kMore, kDone, kBroken };

    // The buffer grows with what the stream really gives: a lying size field must not cost its claim.
    Thawing(std::vector<uint8_t> &out, uint32_t n, size_t inSize) : out_(out), n_(n)
    {
        out_.resize(std::min<size_t>(n, inSize * 8 + 4096) + kCopySlack);
        bytes_ = out_.data();
        room_ = out_.size() - kCopySlack;
    }

    // Acts on the symbol s, which is `want` (see kFollow) and followed by a `nextWant` one.
    [[gnu::always_inline]] Step Take(unsigned want, unsigned s, unsigned nextWant)
    {
        bool whole = false;   // a phrase met again with its stored length
        uint8_t wholeLast = 0;
        if (want == 0) {
            if (s >= 1024) {
                const uint8_t byte = static_cast<uint8_t>(s - 1024);
                if (p_ >= room_) [[unlikely]]
                    Grow(uint64_t(p_) + 1);
                bytes_[p_] = byte;
                // The first phrase has no preceding byte, so no dictionary: nothing is entered.
                if (p_ > 0)
                    tables_.Ref(context_).Enter(p_, 1, byte);
                ++p_;
                context_ = byte;
                return Finished();
            }
            if (p_ == 0)   // and so no dictionary to refer to
                return Step::kBroken;
            table_ = &tables_.Ref(context_);
            const unsigned slot = (table_->head + (s & kSlotMask)) & kSlotMask;
            if (slot >= table_->used)
                return Step::kBroken;
            source_ = table_->slot[slot].pos;
            value_ = uint64_t(table_->slot[slot].len) + 1;
            if (s < 512)
                return Step::kMore;   // the length follows
            whole = true;
            wholeLast = table_->last[slot];
        } else {
            value_ = want == 1 ? (s >= 3 ? s : 0) : (value_ << 8) | s;
            if (nextWant != 0)
                return Step::kMore;
        }
        // A match is complete; its length is value_ - 1.
        if (value_ < 2 || value_ - 1 > n_ - p_ || source_ >= p_)
            return Step::kBroken;
        const uint32_t length = static_cast<uint32_t>(value_ - 1);
        if (uint64_t(p_) + length > room_) [[unlikely]]
            Grow(uint64_t(p_) + length);
        uint8_t context;
        if (whole) {
            CopyPhrase(bytes_, source_, p_, length);
            context = wholeLast;
        } else {
            // The next phrase's context is the match's last byte: read from the source, where it is
            // already written, rather than from the copy just stored.
            const uint32_t last = source_ + length - 1;
            const bool overlaps = last >= p_;
            context = bytes_[overlaps ? source_ : last];
            CopyPhrase(bytes_, source_, p_, length);
            if (overlaps)
                context = bytes_[p_ + length - 1];
        }
        table_->Enter(p_, length, context);
        p_ += length;
        context_ = context;
        return Finished();
    }

private:
    Step Finished()
    {
        if (p_ < n_)
            return Step::kMore;
        out_.resize(n_);   // drops the spare bytes
        return Step::kDone;
    }

    void Grow(uint64_t need)
    {
        out_.resize(static_cast<size_t>(std::min<uint64_t>(n_, std::max(need, room_ * 2))) + kCopySlack);
        bytes_ = out_.data();
        room_ = out_.size() - kCopySlack;
    }

    std::vector<uint8_t> &out_;
    uint8_t *bytes_;
    uint64_t room_;   // bytes that may be written before the buffer grows
    uint32_t n_;
    uint32_t p_ = 0;
    uint8_t context_ = 0;   // the byte before p_
    ContextTables<DecoderTable> tables_;
    // The match under way: the table of the byte before it (the one it refers to and is entered
    // into), its source and its length + 1 as gathered so far.
    DecoderTable *table_ = nullptr;
    uint32_t source_ = 0;
    uint64_t value_ = 0;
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
bool Thaw(const uint8_t *in, size_t inSize, uint32_t n, std::vector<uint8_t> &out)
{
    if (n == 0) {
        out.clear();
        return true;
    }
    Thawing text(out, n, inSize);
    // Side by side, so that the alphabet of a symbol is an offset rather than a pointer to load.
    struct Alphabets {
        DecoderAlphabet a[2] = {DecoderAlphabet(kPhraseSymbols), DecoderAlphabet(kLengthSymbols)};
    };
    const auto alphabets = std::make_unique<Alphabets>();
    DecoderAlphabet *const base = alphabets->a;
    RangeDecoder coder(in, inSize);

    unsigned want0 = 0;
    unsigned s0 = coder.Decode(base[0]);
    unsigned want1 = kFollow[want0][s0];
    unsigned s1 = coder.Decode(base[want1 != 0]);
    while (s0 != RangeDecoder::kFailed) {
        const unsigned want2 = kFollow[want1][s1];
        const unsigned s2 = coder.Decode(base[want2 != 0]);
        switch (text.Take(want0, s0, want1)) {
        case Thawing::Step::kMore:
            break;
        case Thawing::Step::kDone:
            return true;
        case Thawing::Step::kBroken:
            return false;
        }
        want0 = want1;
        s0 = s1;
        want1 = want2;
        s1 = s2;
    }
    return false;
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
