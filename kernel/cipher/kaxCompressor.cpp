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
// encoder and decoder see the same table for every symbol.
class FrequencyModel {
public:
    explicit FrequencyModel(unsigned symbols)
        : symbols_(symbols), count_(symbols, 1), code_(symbols + 1)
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
        total_ = symbols;
        scale_ = 0;
        while (scale_ < 15 && symbols >= (1u << scale_))
            ++scale_;
        threshold_ = 1u << scale_;
    }

    uint32_t Freq(unsigned s) const { return code_[s].freq; }
    uint32_t Cum(unsigned s) const { return code_[s].cum; }

    void Update(unsigned s)
    {
        ++count_[s];
        ++total_;
        if (scale_ > 14) {
            if (total_ > 32767) {
                Rebuild(1);
                total_ = 0;
                for (uint32_t &c : count_) {
                    c = std::max<uint32_t>(1, c >> 1);
                    total_ += c;
                }
            }
        } else if (total_ == threshold_) {
            Rebuild(1u << (15 - scale_));
            ++scale_;
            threshold_ = 1u << scale_;
        }
    }

    // Symbol whose cumulative range holds t (t below kTotalFrequency). A coarse index of where
    // each block of cumulative values starts is small enough to stay in the cache and cheap to
    // rebuild; a short walk from there finds the symbol.
    unsigned Lookup(uint32_t t)
    {
        if (indexStale_)
            BuildIndex();
        unsigned s = index_[t >> kBucketShift];
        while (code_[s + 1].cum <= t)
            ++s;
        return s;
    }

private:
    static constexpr unsigned kBucketShift = 2;

    struct Code {
        uint32_t cum;
        uint32_t freq;
    };

    void Rebuild(uint32_t factor)
    {
        uint32_t sum = 0;
        for (unsigned s = 0; s < symbols_; ++s) {
            code_[s] = {sum, count_[s] * factor};
            sum += code_[s].freq;
        }
        indexStale_ = true;
    }

    void BuildIndex()
    {
        index_.resize(kTotalFrequency >> kBucketShift);
        unsigned s = 0;
        for (uint32_t b = 0; b < index_.size(); ++b) {
            const uint32_t start = b << kBucketShift;
            while (code_[s + 1].cum <= start)
                ++s;
            index_[b] = static_cast<uint16_t>(s);
        }
        indexStale_ = false;
    }

    unsigned symbols_;
    std::vector<uint32_t> count_;
    // Cumulative frequency and frequency of each symbol, and behind the last one the total.
    std::vector<Code> code_;
    std::vector<uint16_t> index_;
    bool indexStale_ = true;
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

class RangeDecoder {
public:
    RangeDecoder(const uint8_t *in, size_t size) : in_(in), size_(size)
    {
        code_ = NextByte();
        range_ = 128;
    }

    bool Decode(FrequencyModel &model, unsigned &s)
    {
        while (range_ <= kNormaliseLimit) {
            code_ = (code_ << 8) | NextByte();
            range_ <<= 8;
        }
        if (read_ > size_ + kMaxOverread)
            return false;
        const uint32_t r = range_ >> 14;
        const uint32_t t = code_ / r;
        if (t >= kTotalFrequency)   // beyond every symbol: not a stream of ours
            return false;
        s = model.Lookup(t);
        code_ -= model.Cum(s) * r;
        range_ = static_cast<uint32_t>((uint64_t(model.Freq(s)) * r) >> 1);
        model.Update(s);
        return true;
    }

private:
    uint32_t NextByte()
    {
        const size_t at = read_++;
        return at < size_ ? in_[at] : 0;
    }

    const uint8_t *in_;
    size_t size_;
    size_t read_ = 0;
    uint32_t code_;
    uint32_t range_;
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

bool DecodeLength(RangeDecoder &coder, FrequencyModel &model, uint64_t &length)
{
    unsigned d;
    if (!coder.Decode(model, d))
        return false;
    uint64_t v = d;
    if (d < 3) {
        const unsigned extra = 4 - d;   // 2 -> two bytes, 1 -> three, 0 -> four
        v = 0;
        for (unsigned i = 0; i < extra; ++i) {
            unsigned b;
            if (!coder.Decode(model, b))
                return false;
            v = (v << 8) | b;
        }
    }
    if (v == 0)
        return false;
    length = v - 1;
    return true;
}


// Decoder proper; `out` holds exactly n bytes when it succeeds.
bool Thaw(const uint8_t *in, size_t inSize, uint32_t n, std::vector<uint8_t> &out)
{
    if (n == 0)
        return true;
    // The buffer grows with what the stream really gives: a lying size field must not cost its claim.
    out.resize(std::min<size_t>(n, inSize * 8 + 4096));
    auto room = [&out, n](uint64_t need) {
        if (need > out.size())
            out.resize(static_cast<size_t>(std::min<uint64_t>(n, std::max<uint64_t>(need, uint64_t(out.size()) * 2))));
        return out.data();
    };

    ContextTables<DecoderTable> tables;
    FrequencyModel phrases(kPhraseSymbols);
    FrequencyModel lengths(kLengthSymbols);
    RangeDecoder coder(in, inSize);

    uint32_t p = 0;
    uint32_t last = 0;
    while (p < n) {
        unsigned s;
        if (!coder.Decode(phrases, s))
            return false;
        uint64_t length;
        if (s >= 1024) {
            room(uint64_t(p) + 1)[p] = static_cast<uint8_t>(s - 1024);
            length = 1;
        } else {
            if (p == 0)   // no preceding byte, so no dictionary to refer to
                return false;
            const DecoderTable &table = tables.Ref(out[last]);
            const unsigned slot = (table.head + (s & kSlotMask)) & kSlotMask;
            if (slot >= table.used)
                return false;
            if (s >= 512) {
                length = table.slot[slot].len;
            } else if (!DecodeLength(coder, lengths, length)) {
                return false;
            }
            const uint32_t source = table.slot[slot].pos;
            if (length == 0 || length > n - p || source >= p)
                return false;
            uint8_t *bytes = room(p + length);
            if (source + length <= p) {
                std::memcpy(bytes + p, bytes + source, static_cast<size_t>(length));
            } else {
                // The source overlaps the bytes being written, which repeat every `distance`
                // bytes: copied in steps of that many, each step's source already written.
                const uint32_t distance = p - source;
                uint64_t done = 0;
                if (distance == 1) {
                    std::memset(bytes + p, bytes[source], static_cast<size_t>(length));
                    done = length;
                }
                while (done < length) {
                    const uint64_t step = std::min<uint64_t>(length - done, uint64_t(distance) + done);
                    std::memcpy(bytes + p + done, bytes + source, static_cast<size_t>(step));
                    done += step;
                }
            }
        }
        p += static_cast<uint32_t>(length);
        if (last < p - 1) {
            tables.Ref(out[last]).Enter(last + 1, static_cast<uint32_t>(length));
            last = p - 1;
        }
    }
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
    out.clear();
    if (textSize > kMaxInput)
        return false;
    if (!Thaw(in, inSize, static_cast<uint32_t>(textSize), out)) {
        out.clear();
        return false;
    }
    return true;
}
