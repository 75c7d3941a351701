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
        total_ = symbols;
        scale_ = 0;
        while (scale_ < 15 && symbols >= (1u << scale_))
            ++scale_;
        threshold_ = 1u << scale_;
    }

    unsigned Symbols() const { return symbols_; }
    uint32_t Freq(unsigned s) const { return code_[s].freq; }
    uint32_t Cum(unsigned s) const { return code_[s].cum; }

    // Counts s; true when the coding table changed.
    bool Update(unsigned s)
    {
        ++count_[s];
        ++total_;
        if (scale_ > 14 ? total_ > 32767 : total_ == threshold_) [[unlikely]] {
            Rescale();
            return true;
        }
        return false;
    }

private:
    [[gnu::noinline]] void Rescale()
    {
        if (scale_ > 14) {
            Rebuild(1);
            total_ = 0;
            for (unsigned s = 0; s < symbols_; ++s) {
                count_[s] = std::max<uint32_t>(1, count_[s] >> 1);
                total_ += count_[s];
            }
        } else {
            Rebuild(1u << (15 - scale_));
            ++scale_;
            threshold_ = 1u << scale_;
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
    uint32_t total_;
    unsigned scale_;
    uint32_t threshold_;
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

// Decoding side of one alphabet: its model and the lookup from a cumulative value to a symbol.
// For every block of 8 cumulative values the lookup holds the symbol where the block starts with
// that symbol's cumulative frequency and frequency, in a table small enough to stay in the cache,
// so that one load gives what the arithmetic needs; a value beyond that symbol (only in a block
// where one symbol ends and another begins) walks on from there.
class DecoderAlphabet {
public:
    struct Hit {
        unsigned symbol;
        uint32_t cum;
        uint32_t freq;
    };

    explicit DecoderAlphabet(unsigned symbols) : model_(symbols) { Index(); }

    // Symbol whose cumulative range holds t (t below kTotalFrequency).
    Hit Find(uint32_t t) const
    {
        const Block block = block_[t >> kShift];
        if (t - block.cum < block.freq) [[likely]]
            return {symbol_[t >> kShift], block.cum, block.freq};
        return Walk(t);
    }

    void Update(unsigned s)
    {
        if (model_.Update(s)) [[unlikely]]
            Index();
    }

private:
    static constexpr unsigned kShift = 3;
    struct Block {
        uint16_t cum;
        uint16_t freq;
    };

    [[gnu::noinline]] Hit Walk(uint32_t t) const
    {
        unsigned s = symbol_[t >> kShift];
        while (model_.Cum(s + 1) <= t)
            ++s;
        return {s, model_.Cum(s), model_.Freq(s)};
    }

    [[gnu::noinline]] void Index()
    {
        unsigned s = 0;
        for (uint32_t b = 0; b < block_.size(); ++b) {
            while (model_.Cum(s + 1) <= (b << kShift))
                ++s;
            // Every frequency is below 32768: the other symbols keep at least 1 each.
            block_[b] = {static_cast<uint16_t>(model_.Cum(s)), static_cast<uint16_t>(model_.Freq(s))};
            symbol_[b] = static_cast<uint16_t>(s);
        }
    }

    FrequencyModel model_;
    std::array<Block, (kTotalFrequency >> kShift)> block_;
    std::array<uint16_t, (kTotalFrequency >> kShift)> symbol_;
};

// Range decoder; bytes past the end of the stream read as zero. The state is normalised right after
// each symbol, so that the next one can start at once.
class RangeDecoder {
public:
    // Stands for the symbol of a failed Decode.
    static constexpr unsigned kFailed = 0xFFFF;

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
        const uint32_t r = range_ >> 14;
        const uint32_t t = code_ / r;
        if (t >= kTotalFrequency) [[unlikely]]   // beyond every symbol: not a stream of ours
            return kFailed;
        const DecoderAlphabet::Hit hit = alphabet.Find(t);
        code_ -= hit.cum * r;
        // Twice the new range (plus its lowest bit): below 2^32 as the frequency is below 2^15 and
        // r at most 2^17, and at least 2^9 as r is.
        const uint32_t twice = hit.freq * r;
        range_ = twice >> 1;
        alphabet.Update(hit.symbol);
        if (at_ <= fastLimit_) [[likely]] {
            // The bytes wanted to bring range above 2^23 (range <= 2^23 is twice - 2 < 2^24; at
            // most two, as range is at least 2^8), all taken from one word: a loop over them would
            // be badly predicted.
            const unsigned bits = ((twice - 2 < (1u << 24)) + (twice - 2 < (1u << 16))) * 8;
            const uint8_t *at = in_ + at_;
            const uint32_t word = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
            code_ = static_cast<uint32_t>((uint64_t(code_) << bits) | (uint64_t(word) >> (32 - bits)));
            range_ <<= bits;
            at_ += bits / 8;
        } else {
            SlowNormalise();
        }
        return hit.symbol;
    }

private:
    // at_ counts the bytes read, past the fast limit only on the slow path.
    bool Overrun() const { return at_ > size_ + kMaxOverread; }

    void SlowNormalise()
    {
        while (range_ <= kNormaliseLimit) {
            code_ = (code_ << 8) | (at_ < size_ ? in_[at_] : 0);
            ++at_;
            range_ <<= 8;
        }
    }

    const uint8_t *in_;
    size_t size_;
    size_t at_;
    size_t fastLimit_;   // while at_ is at most this, four bytes remain
    uint32_t code_;
    uint32_t range_ = 128;
};

// Dictionary of one context (the byte before a phrase): the last 512 phrase starts.
struct DecoderTable {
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
struct EncoderTable : DecoderTable {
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
        DecoderTable::Enter(position, length);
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
// branch there would be badly predicted and hold up the decoding.
constexpr unsigned kWants = 6;
constexpr auto kFollow = [] {
    std::array<std::array<uint8_t, kPhraseSymbols>, kWants> follow{};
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

    // Acts on the symbol s, which is `want` (see kFollow) and followed by a `nextWant` one. Kept
    // out of line: the decoding loop then keeps the range decoder's state in registers.
    [[gnu::noinline]] Step Take(unsigned want, unsigned s, unsigned nextWant)
    {
        if (want == 0) {
            if (s >= 1024) {
                const uint8_t byte = static_cast<uint8_t>(s - 1024);
                if (p_ >= room_) [[unlikely]]
                    Grow(uint64_t(p_) + 1);
                bytes_[p_] = byte;
                // The first phrase has no preceding byte, so no dictionary: nothing is entered.
                if (p_ > 0)
                    tables_.Ref(context_).Enter(p_, 1);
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
        // The next phrase's context is the match's last byte: read from the source, where it is
        // already written, rather than from the copy just stored.
        const uint32_t last = source_ + length - 1;
        const bool overlaps = last >= p_;
        const uint8_t context = bytes_[overlaps ? source_ : last];
        CopyPhrase(bytes_, source_, p_, length);
        table_->Enter(p_, length);
        p_ += length;
        context_ = overlaps ? bytes_[p_ - 1] : context;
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
// The range decoder's symbols form one long chain of dependent steps (a division, a table load, a
// multiplication each), and the loop is shaped so that nothing else holds that chain up: every
// turn first decodes the symbol after the current one, with the alphabet picked by a table rather
// than by a branch, and only then acts on the current symbol. The badly predicted branches of that
// action (literal or match, stored or coded length) then no longer stall the decoding. The symbol
// decoded ahead may lie beyond the end of the stream; its failure counts only once the text needs it.
bool Thaw(const uint8_t *in, size_t inSize, uint32_t n, std::vector<uint8_t> &out)
{
    if (n == 0)
        return true;
    Thawing text(out, n, inSize);
    const auto phrases = std::make_unique<DecoderAlphabet>(kPhraseSymbols);
    const auto lengths = std::make_unique<DecoderAlphabet>(kLengthSymbols);
    DecoderAlphabet *const alphabets[2] = {phrases.get(), lengths.get()};
    RangeDecoder coder(in, inSize);

    unsigned want = 0;
    unsigned s = coder.Decode(*phrases);
    while (s != RangeDecoder::kFailed) {
        const unsigned nextWant = kFollow[want][s];
        const unsigned next = coder.Decode(*alphabets[nextWant != 0 ? 1 : 0]);
        switch (text.Take(want, s, nextWant)) {
        case Thawing::Step::kMore:
            break;
        case Thawing::Step::kDone:
            return true;
        case Thawing::Step::kBroken:
            return false;
        }
        want = nextWant;
        s = next;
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
    out.clear();
    if (textSize > kMaxInput)
        return false;
    if (!Thaw(in, inSize, static_cast<uint32_t>(textSize), out)) {
        out.clear();
        return false;
    }
    return true;
}
