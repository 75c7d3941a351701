// Drives the kernel string and the container templates with operations read from the input and
// checks each against a standard-library model; any difference or overrun aborts.
#include "OrArray.h"
#include "StrPtr.h"
#include "kadValueText.h"
#include "katArray.h"
#include "katChainedList.h"
#include "katRecord.h"
#include "katRegularArray.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Hands out the fuzz input front to back, for every routine below to pick operations and arguments
// from. It does not own the bytes, so the input buffer must outlive it.
class Reader {
public:
    Reader(uint8_t const *p, size_t n) : m_p(p), m_n(n) {}
    bool More() const { return m_n > 0; }
    uint8_t Byte()
    {
        // A spent input gives zeros, so a step that starts on the last byte still finishes with
        // defined arguments. The loops below end through More(), not through this value.
        if (!m_n)
            return 0;
        --m_n;
        return *m_p++;
    }
    // A short zero-free text.
    std::string Text(unsigned max)
    {
        // The modulo keeps the length within 0 to max: with max 3, a byte of 7 asks for 3
        // characters. The text comes out shorter when the input ends first.
        unsigned n = Byte() % (max + 1);
        std::string s;
        for (unsigned k = 0; k < n && m_n; ++k) {
            char c = static_cast<char>(Byte());
            // A zero byte would end the text early for code that takes c_str(), while std::string
            // would go on counting past it, so it is swapped for a letter.
            s += c ? c : 'z';
        }
        return s;
    }

private:
    uint8_t const *m_p;
    size_t m_n;
};

// An ordinary function, not an assert, so its argument is evaluated in every build. Many callers
// rely on that, because the operation under test runs inside the argument.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

std::string Of(StrPtr const &s)
{
    // The stored length must agree with the terminator, which catches a stale length or a zero
    // byte inside the text.
    Check(std::strlen(s.data()) == s.StrLen());
    return std::string(s.data(), s.StrLen());
}

// Applies each operation to a StrPtr and to a std::string model, then compares the two at the end
// of the step. The operation byte and n are read for every step, even where n goes unused.
void FuzzString(Reader &in)
{
    std::string model = in.Text(40);
    StrPtr s(model.c_str());
    for (int step = 0; step < 64 && in.More(); ++step) {
        uint8_t op = in.Byte() % 15;
        unsigned n = in.Byte() % 48;
        switch (op) {
        case 0: {
            std::string t = in.Text(20);
            s.Add(t.c_str());
            model += t;
            break;
        }
        case 1: {
            char c = static_cast<char>(in.Byte());
            s += c;
            // Adding a zero character must leave the string as it was, so the model skips it.
            if (c)
                model += c;
            break;
        }
        case 2: {
            std::string t = in.Text(20);
            s.StrNCat(t.data(), static_cast<unsigned>(t.size()));
            model += t;
            break;
        }
        case 3:
            Check(Of(s.Left(n)) == model.substr(0, std::min<size_t>(n, model.size())));
            // A count beyond the length means the whole text: for "abc" and n = 5 the model takes
            // substr(3 - 3). The clamp also stops the unsigned subtraction from wrapping.
            Check(Of(s.Right(n)) == model.substr(model.size() - std::min<size_t>(n, model.size())));
            break;
        case 4: {
            // The start is clamped because substr throws beyond the end; a start equal to the
            // length is allowed and gives an empty text.
            size_t pos = std::min<size_t>(in.Byte() % 48, model.size());
            Check(Of(s.Mid(static_cast<unsigned>(pos), n)) == model.substr(pos, n));
            break;
        }
        case 5:
            s.CutTail(n);
            model.erase(model.size() - std::min<size_t>(n, model.size()));
            break;
        case 6:
            s.CutOff(n);
            model.erase(0, std::min<size_t>(n, model.size()));
            break;
        case 7: {
            std::string set = in.Text(3);
            s.CutTail(set.c_str());
            while (!model.empty() && set.find(model.back()) != std::string::npos)
                model.pop_back();
            break;
        }
        case 8: {
            std::string set = in.Text(3);
            s.CutOff(set.c_str());
            // When no character lies outside the set, the whole text goes. An empty set removes
            // nothing, since the first character is already outside it.
            model.erase(0, model.find_first_not_of(set) == std::string::npos ? model.size()
                                                                             : model.find_first_not_of(set));
            break;
        }
        case 9: {
            std::string set = in.Text(3);
            // Delimit must return the text before the first delimiter and remove both from the
            // string: "ab,c" cut at "," gives "ab" and leaves "c". With no delimiter the whole
            // text is the token and the string ends up empty.
            size_t cut = set.empty() ? std::string::npos : model.find_first_of(set);
            std::string token = model.substr(0, cut);
            Check(Of(s.Delimit(set.c_str())) == token);
            model.erase(0, cut == std::string::npos ? model.size() : cut + 1);
            break;
        }
        case 10: {
            std::string pat = in.Text(3);
            // Trim removes everything through the first match: "xaby" with "ab" leaves "y". An
            // empty pattern matches at 0, so it must report success and remove nothing; a failed
            // search must leave the text alone.
            size_t at = model.find(pat);
            Check(s.Trim(pat.c_str()) == (at != std::string::npos));
            if (at != std::string::npos)
                model.erase(0, at + pat.size());
            break;
        }
        case 11:
            s.MBCutTail(n);
            // The model is taken from the result, so this step checks only that length and
            // terminator agree; later steps carry on from the shortened text.
            model = Of(s);
            break;
        case 12: {
            // Only properties of the converted texts are checked, not their exact content. The
            // source must stay unchanged, which the comparison after the switch confirms.
            std::string lf = Of(ConvToLF(s));
            Check(lf.find('\r') == std::string::npos);
            std::string cr = Of(ConvToCR(s));
            Check(cr.find('\n') == std::string::npos);
            std::string crlf = Of(ConvToCRLF(s));
            Check(crlf.size() >= model.size());
            Check(lf.size() <= model.size() && cr.size() <= model.size());
            break;
        }
        case 13: {
            StrPtr copy(s);
            Check(copy == s);
            s = copy;
            // The source pointer lies inside the string's own buffer, so Set must cope with
            // overlap: "hello" with n = 2 must become "llo". The largest offset points at the
            // terminator and gives an empty string.
            s.Set(s.data() + std::min<size_t>(n, model.size()));
            model.erase(0, std::min<size_t>(n, model.size()));
            break;
        }
        default: {
            NCStrPtr a(model.c_str()), b(in.Text(8).c_str());
            Check((a < b) == (kaxStrICmp(a.data(), b.data()) < 0));
            Check((a == b) == (kaxStrICmp(a.data(), b.data()) == 0));
            break;
        }
        }
        Check(Of(s) == model);
    }
}

// Runs katArray against a std::vector. Indexes go up to 39 whatever the length, so refused calls
// are exercised too, and those must leave the array unchanged.
void FuzzArray(Reader &in)
{
    katArray<unsigned> a(in.Byte() % 4, in.Byte() % 20);
    std::vector<unsigned> model;
    for (int step = 0; step < 128 && in.More(); ++step) {
        uint8_t op = in.Byte() % 8;
        unsigned i = in.Byte() % 40, v = in.Byte();
        switch (op) {
        case 0:
            // Append returns the new element's index, which is the length before the call; the
            // model must therefore grow afterwards.
            Check(a.Append(v) == model.size());
            model.push_back(v);
            break;
        case 1:
            // An index equal to the length is refused: Insert does not double as Append.
            Check(a.Insert(i, v) == (i < model.size()));
            if (i < model.size())
                model.insert(model.begin() + i, v);
            break;
        case 2:
            Check(a.RemoveAt(i) == (i < model.size()));
            if (i < model.size())
                model.erase(model.begin() + i);
            break;
        case 3: {
            unsigned n = in.Byte() % 8;
            // A valid start is enough for success, even with n = 0, and the block is clipped at
            // the end: with 10 elements, i = 8 and n = 5 remove only the last two.
            Check(a.RemoveBlock(i, n) == (i < model.size()));
            if (i < model.size())
                model.erase(model.begin() + i, model.begin() + std::min<size_t>(model.size(), i + n));
            break;
        }
        case 4: {
            unsigned list[6];
            unsigned n = in.Byte() % 7;
            // The list may be unsorted, repeat an index or point past the end. The set keeps each
            // valid index once, and erasing from the highest down keeps the lower ones correct:
            // {2, 0, 2, 39} on four elements leaves the old elements 1 and 3.
            std::set<unsigned> valid;
            for (unsigned k = 0; k < n; ++k) {
                list[k] = in.Byte() % 40;
                if (list[k] < model.size())
                    valid.insert(list[k]);
            }
            Check(a.RemoveByList(list, n) == !valid.empty());
            for (auto it = valid.rbegin(); it != valid.rend(); ++it)
                model.erase(model.begin() + *it);
            break;
        }
        case 5: {
            unsigned src[5] = {v, v + 1, v + 2, v + 3, v + 4};
            unsigned n = in.Byte() % 6;
            a.Append(src, n);
            model.insert(model.end(), src, src + n);
            break;
        }
        case 6:
            Check(a.Swap(i, v % 40) == (i < model.size() && v % 40 < model.size()));
            if (i < model.size() && v % 40 < model.size())
                std::swap(model[i], model[v % 40]);
            break;
        default: {
            katArray<unsigned> copy(a);
            a.Joint(copy);
            model.insert(model.end(), model.begin(), model.end());
            // Repeated doubling would soon exhaust memory, and the whole array is compared after
            // every step, so its size is cut back here.
            if (model.size() > 200) {
                // Removes at most 1000 elements: a doubled array of more than 1100 keeps a tail.
                a.RemoveBlock(100, 1000);
                model.erase(model.begin() + 100, model.begin() + std::min<size_t>(model.size(), 1100));
            }
            break;
        }
        }
        Check(a.GetLength() == model.size() && a.GetLength() <= a.GetBufferSize());
        for (unsigned k = 0; k < model.size(); ++k)
            Check(a[k] == model[k]);
    }
}

// Checks katRegularArray against std::set and katRecord against std::map. Only 64 different values
// occur, so duplicates and hits are frequent, and the record's keys run from -32 to 31 to cover
// negative ordering.
void FuzzSorted(Reader &in)
{
    katRegularArray<unsigned> set;
    katRecord<int, int> record;
    std::set<unsigned> setModel;
    std::map<int, int> recordModel;
    for (int step = 0; step < 128 && in.More(); ++step) {
        uint8_t op = in.Byte() % 6;
        unsigned v = in.Byte() % 64;
        int key = static_cast<int>(v) - 32;
        switch (op) {
        case 0:
            // Append answers a duplicate with -1 as an unsigned value, which must happen exactly
            // when the model's insert refuses.
            Check((set.Append(v) != static_cast<unsigned>(-1)) == setModel.insert(v).second);
            break;
        case 1:
            Check(set.Remove(v) == (setModel.erase(v) == 1));
            break;
        case 2:
            Check(record.Insert(key, step) == recordModel.emplace(key, step).second);
            break;
        case 3: {
            // Must be worked out before the assignment below, which adds the key to the model.
            bool fresh = recordModel.count(key) == 0;
            Check(record.InsertOrSet(key, step) == fresh);
            recordModel[key] = step;
            break;
        }
        case 4:
            Check(record.Remove(key) == (recordModel.erase(key) == 1));
            break;
        default:
            Check(record.Set(key, -step) == (recordModel.count(key) == 1));
            // Set must not create a key; the guard is needed because the map's operator[] would.
            if (recordModel.count(key))
                recordModel[key] = -step;
            break;
        }
        Check(set.GetLength() == setModel.size());
        unsigned k = 0;
        for (unsigned x : setModel) {
            // Walking the model in order proves the array is sorted as well as complete: for {3,
            // 9}, set[0] is 3 and Search(9) is 1.
            Check(set[k] == x && set.Search(x) == k);
            ++k;
        }
        Check(record.GetLength() == recordModel.size());
        k = 0;
        for (auto const &[kk, vv] : recordModel) {
            Check(record.KeyAt(k) == kk && record.ValueAt(k) == vv);
            Check(record.Find(kk) && *record.Find(kk) == vv);
            ++k;
        }
    }
}

// Drives two unrelated containers in one loop, katChainedList against std::list and OrArray
// against std::vector, and compares both in full after every step.
void FuzzLists(Reader &in)
{
    katChainedList<int> list;
    std::list<int> listModel;
    OrArray<int> paged;
    std::vector<int> pagedModel;
    for (int step = 0; step < 256 && in.More(); ++step) {
        uint8_t op = in.Byte() % 7;
        unsigned i = in.Byte(), j = in.Byte();
        switch (op) {
        case 0:
            list.Append(step);
            listModel.push_back(step);
            break;
        case 1:
            // The return values of Insert and RemoveAt are not looked at here; an index past the
            // end shows up as a difference in length or content if the list acts on it.
            if (i < listModel.size())
                listModel.insert(std::next(listModel.begin(), i), step);
            list.Insert(i, step);
            break;
        case 2:
            if (i < listModel.size())
                listModel.erase(std::next(listModel.begin(), i));
            list.RemoveAt(i);
            break;
        case 3: {
            // Small indexes make valid swaps likely while the list is short; equal indexes count
            // as valid.
            i %= 8;
            j %= 8;
            bool ok = i < listModel.size() && j < listModel.size();
            Check(list.Swap(i, j) == ok);
            if (ok)
                std::iter_swap(std::next(listModel.begin(), i), std::next(listModel.begin(), j));
            break;
        }
        case 4:
            // Adds up to 1020 elements in one step, so the array grows large within a few steps.
            for (int k = 0; k < static_cast<int>(i) * 4; ++k) {
                paged.Append(k);
                pagedModel.push_back(k);
            }
            break;
        case 5: {
            // Two bytes reach up to 65790, enough to hit any position in a large array. The modulo
            // by length + 1 includes the position just past the end, which must be refused.
            unsigned at = pagedModel.empty() ? 0 : (i * 257 + j) % (pagedModel.size() + 1);
            Check(paged.Insert(at, -step) == (at < pagedModel.size()));
            if (at < pagedModel.size())
                pagedModel.insert(pagedModel.begin() + at, -step);
            break;
        }
        default: {
            unsigned at = pagedModel.empty() ? 0 : (i * 257 + j) % (pagedModel.size() + 1);
            Check(paged.RemoveAt(at) == (at < pagedModel.size()));
            if (at < pagedModel.size())
                pagedModel.erase(pagedModel.begin() + at);
            break;
        }
        }
        Check(list.GetLength() == listModel.size());
        auto it = list.GetHead();
        for (int x : listModel) {
            Check(*it == x);
            ++it;
        }
        Check(it == list.GetEnd());
        // The backward walk checks the links that the forward walk does not use. On an empty list
        // the loop body is skipped, so the tail is not dereferenced.
        auto back = list.GetTail();
        for (auto r = listModel.rbegin(); r != listModel.rend(); ++r, --back)
            Check(*back == *r);
        Check(paged.GetLength() == pagedModel.size());
        for (unsigned k = 0; k < pagedModel.size(); ++k)
            Check(paged[k] == pagedModel[k]);
        // Limits the cost of the full comparison, and makes later steps refill an array that has
        // been emptied.
        if (pagedModel.size() > 3000) {
            paged.RemoveAll();
            pagedModel.clear();
        }
    }
    katArray<int> drained;
    drained.Convert(paged);
    // Compared with the model rather than with paged, so the check does not depend on what Convert
    // leaves in its source.
    Check(drained.GetLength() == pagedModel.size());
    for (unsigned k = 0; k < pagedModel.size(); ++k)
        Check(drained[k] == pagedModel[k]);
}

} // namespace

// The first byte picks one routine and the rest feeds it. Empty input reads as 0 and runs the
// string routine without a step. The containers are local to each routine, so no state passes from
// one input to the next.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
    Reader in(data, size);
    switch (in.Byte() % 4) {
    case 0:
        FuzzString(in);
        break;
    case 1:
        FuzzArray(in);
        break;
    case 2:
        FuzzSorted(in);
        break;
    default:
        FuzzLists(in);
        break;
    }
    return 0;
}
