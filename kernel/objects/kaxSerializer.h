#pragma once
// Reads and writes kernel objects as the kernel's tagged scene text through a kaxIO channel.
// It frames the text (tags, attributes, escapes, numbers, layout), keeps the stack of the
// elements being read, makes the object of each element it meets and links the objects of one
// text (IDs, root, texture names). Each class fills its own element with these operations.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "StrPtr.h"
#include "katArray.h"
#include "katChainedList.h"
#include "katRecord.h"
#include "kaxIO.h"
#include "kaxKernelLink.h"
#include "kaxKeywords.h"

class kaxCoreKernel;
class kaxObject;
class kaxSimpleBox;
class kaxTextureData;

// A texture name used in a text and the name it is registered under in the texture manager.
struct kaxStrPair {
    StrPtr first;
    StrPtr second;
};

class kaxSerializer {
public:
    enum RADIX { DEC = 10, HEX = 16 };

    // The attributes of one tag: names in capitals, values with their entities replaced, in the
    // order written. The texts are kept as read and made into strings only when asked for; the
    // buffers serve tag after tag, so reading a tag costs no allocation once the first are made.
    class kaxAttributes {
    public:
        // The value of an attribute, or null when absent.
        StrPtr const *Find(StrPtr const &name) const;
        std::string const *FindText(char const *upper, std::size_t length) const;
        // Enters an attribute unless one of that name is there: the first wins.
        void Add(std::string const &name, std::string const &value);
        // The same in place: the splitter writes the next attribute's name and value into the
        // slot's buffers, and Keep enters it under the same rule.
        std::string &SlotName() { return slot().name; }
        std::string &SlotValue() { return slot().value; }
        void Keep();
        void Clear() { m_count = 0; }
        unsigned GetLength() const { return m_count; }
        std::string const &NameAt(unsigned i) const { return m_list[i].name; }
        std::string const &ValueAt(unsigned i) const { return m_list[i].value; }

    private:
        struct Attribute {
            std::string name;
            std::string value;
            // The value as a string, made when asked for (its buffer serves tag after tag).
            mutable kaxTextBuffer text;
            mutable bool made = false;
        };
        Attribute &slot()
        {
            if (m_count == m_list.size())
                m_list.emplace_back();
            return m_list[m_count];
        }
        std::vector<Attribute> m_list;
        unsigned m_count = 0;
    };

    // A tag text split once and kept, so that the same text met again (the same end tag, the
    // same start tag with the same attributes) is not split again: elements share its attributes.
    struct kaxSplitTag {
        std::string text;
        bool valid = false;
        StrPtr const *tag = nullptr;
        int id = 1;
        kaxAttributes attrs;
        // The elements that share it; it is used for another text only when none does.
        unsigned refs = 0;
    };

    // One start (or end) tag: its attributes, with the tag name also under "TAG"; beside them the
    // tag name, its id and the object read into it. Elements are used again from tag to tag.
    class kaxStackElement {
    public:
        kaxStackElement() = default;
        kaxStackElement(kaxStackElement const &o) { Assign(o); }
        kaxStackElement &operator=(kaxStackElement const &o)
        {
            Assign(o);
            return *this;
        }
        ~kaxStackElement();
        // The value of an attribute, or null when absent.
        StrPtr const *Find(StrPtr const &name) const;
        std::string const *FindText(char const *upper, std::size_t length) const
        {
            return m_attrs->FindText(upper, length);
        }
        void Add(std::string const &name, std::string const &value) { m_own.Add(name, value); }
        // The element's own attributes, for the splitter to fill.
        kaxAttributes &Own() { return m_own; }
        // Takes the attributes, name and id of a split tag, which must outlive the sharing.
        void Share(kaxSplitTag &split);
        void Assign(kaxStackElement const &o);
        void Clear();
        StrPtr const &Tag() const { return m_tag ? *m_tag : m_ownTag; }
        // The tag name, shared (it must outlive the element) or owned.
        void SetTag(StrPtr const *shared, char const *own);

        kaxObject *instance = nullptr;
        int id = -1;
        // How often it stands on the element stack: the stack owns it then, though it may still
        // be the current element.
        unsigned stacked = 0;

    private:
        kaxAttributes m_own;
        kaxAttributes const *m_attrs = &m_own;
        kaxSplitTag *m_shared = nullptr;
        StrPtr const *m_tag = nullptr;
        StrPtr m_ownTag{""};
    };

    // The box layer (boxes, views, models, slots, shapes) links in above this module and plugs
    // itself in here; until it does, its elements make nothing and are passed over.
    struct kaxBoxLayer {
        // Makes the object of the current BOX, VIEW, MODEL, SLOT or SHAPE element (by `id`), or null.
        // `owned` is set false for an object that existed before (a slot, a shared model) and so is
        // left to its owner when its read fails. The serializer itself sets the root, enters a new
        // BOX or MODEL in the ID record under its ID attribute, reads the object and, for BOX, needs
        // a kernel (RefKernel) before asking.
        kaxObject *(*make)(kaxSerializer &s, int id, bool &owned) = nullptr;
        // Tells the kernel a box was made while reading (its notification of a read-created box);
        // the root is already set when it is called.
        void (*read_created)(kaxSerializer &s, kaxObject *box) = nullptr;
        // Ends an object of `id` that was made here and whose read failed (boxes: Destroy).
        void (*discard)(kaxObject *obj, int id) = nullptr;
        // The object as a box, or null.
        kaxSimpleBox *(*as_box)(kaxObject const *obj) = nullptr;
        // Adds the SlotName, NickName and DefaultSlot attributes of a slot to a start tag's record;
        // the value objects it makes go to `made`, which the serializer deletes after the tag.
        void (*slot_attributes)(kaxObject const &slot, katRecord<int, kaxObject *> &attrs,
                                katArray<kaxObject *> &made) = nullptr;
    };
    static void SetBoxLayer(kaxBoxLayer const &layer);

    explicit kaxSerializer(kaxCoreKernel *kernel = nullptr);
    virtual ~kaxSerializer();
    // Nothing in the system copies a serializer; a copy would share the IO and the element stack.
    kaxSerializer(kaxSerializer const &) = delete;
    kaxSerializer &operator=(kaxSerializer const &) = delete;

    // Deletes the IO object given before, then takes `io` (not owned by the destructor).
    void SetIO(kaxIO *io);
    kaxIO *RefIO() const { return m_io; }
    kaxCoreKernel *RefKernel() const { return m_kernel; }
    kaxSimpleBox *RefRoot() const { return m_root; }
    bool IsEmbedding() const { return true; }

    // Values.
    virtual bool Read(bool &v);
    virtual bool Read(double &v);
    virtual bool Read(float &v);
    virtual bool Read(unsigned int &v);
    virtual bool Read(int &v);
    virtual bool Read(unsigned short &v);
    virtual bool Read(short &v);
    virtual bool Read(StrPtr &v);
    // Reads the element of the current start tag into the object, in the six phases.
    virtual bool Read(kaxObject *object);
    virtual bool Write(bool v);
    virtual bool Write(double v, RADIX radix = DEC);
    virtual bool Write(float v, RADIX radix = DEC);
    virtual bool Write(unsigned int v, RADIX radix = DEC);
    virtual bool Write(int v, RADIX radix = DEC);
    virtual bool Write(unsigned short v, RADIX radix = DEC);
    virtual bool Write(short v, RADIX radix = DEC);
    virtual bool Write(StrPtr const &v);
    virtual bool Write(kaxObject const *object);
    virtual char ReadText(StrPtr &text, unsigned long length, char const *set);
    virtual bool WriteText(StrPtr const &text, unsigned long length, char terminator);
    virtual bool ReadBinary(void *&data, unsigned long length);
    virtual bool WriteBinary(void const *data, unsigned long length, char terminator);
    virtual bool WriteStartTag(int id, katRecord<int, kaxObject *> &attrs, kaxObject const &object);
    virtual bool WriteStartTag(int id, kaxObject const &object);
    // A start tag with one attribute whose value is the text given.
    bool WriteStartTag(int id, int attr, StrPtr const &value, kaxObject const &object);
    virtual bool WriteEndTag(int id, kaxObject const &object);
    virtual bool GetTag(StrPtr &text);
    virtual bool SeekTag(StrPtr &text);
    virtual bool SkipTag();
    virtual bool ReadTag();
    virtual bool GetToken(StrPtr &text, char const *set);
    virtual bool SeekToken(StrPtr &text, char const *set);
    virtual bool SkipToken(char const *set);
    virtual bool SkipSection();
    virtual bool WriteTab();
    virtual bool WriteReturn();
    // The writing depth (one tab per level at every line start).
    void IncTab() { ++m_depth; }
    void DecTab() { --m_depth; }
    int GetTab() const { return m_depth; }

    // Names and ids.
    int CvtTagToID(StrPtr const &name, kaxObject const *object) const;
    StrPtr const &CvtIDToTag(int id, kaxObject const *object) const;

    // The current element (the tag read last). The references stay valid until the next tag is read.
    int GetCurrentID() const { return m_current ? m_current->id : -1; }
    StrPtr const &GetCurrentTag() const;
    StrPtr const &GetCurrentAttr(int id) const;
    // The value text of the current start tag's attribute of that name (written in capitals),
    // without making a string of it; null when absent. For a class that knows its own attribute
    // names; valid until the next tag is read.
    std::string const *GetCurrentAttrText(std::string_view upperName) const;
    kaxObject *GetCurrentInstance() const;
    void SetCurrentID(int id);
    void SetCurrentInstance(kaxObject *object);
    // The top of the element stack; on an empty stack these throw the container's index error.
    int GetStackID() const;
    StrPtr const &GetStackTag() const;
    StrPtr const &GetStackAttr(int id) const;
    kaxObject *GetStackInstance() const;

    // Lends the input to a reader that scans the characters itself (the shape text). From
    // LendInput to ReturnInput the serializer reads nothing. When the input is read in place,
    // LendInput answers true with the bytes in `view` and the reading position in them in `pos`,
    // and ReturnInput takes back the position the borrower stopped at; when it answers false the
    // channel itself stands at the reading position, is read directly and keeps where it is left.
    bool LendInput(kaxIOView &view, unsigned long &pos);
    void ReturnInput(unsigned long pos);

    // Character-level reading (the shape text).
    char GetChar();
    bool NextChar();
    void SkipByDelimiter(StrPtr const &text);
    void CutByDelimiter(StrPtr const &text);

    // Objects and references.
    kaxObject *CreateObject();
    kaxObject *GetSharedObject(StrPtr const &id) const;
    bool ExistTextureName(StrPtr const &name) const;
    void AddTextureName(StrPtr const &name);
    StrPtr CvtToSystemTextureName(StrPtr const &name) const;
    unsigned int GetTextureID(StrPtr const &name) const;
    unsigned int AddTextureData(StrPtr const &name, kaxTextureData *data);

    // The instance of the innermost element on the stack whose id is `id` (null when none): the
    // box a VIEW or MODEL belongs to, the model a SLOT belongs to. Public for the box layer's makers.
    kaxObject *ref_first_instance(int id) const;

    // Whether the element read last by Read(object) ended at its own end tag; false when the
    // input ran out inside it (a file cut short).
    bool ElementClosed() const { return m_closed; }

    // Elements nested deeper than this are passed over unread, so hostile input cannot exhaust
    // the stack through the reader's recursion.
    static constexpr unsigned kMaxDepth = 512;

protected:
    bool add_stack();
    bool remove_stack();
    static bool is_delimiter(char c, char const *set);
    bool skip_delimiter(char const *set);
    static void del_delimiter(StrPtr &text, char const *set);
    void seek_position(char const *set);
    // Reads up to the next character of the set and leaves that character unread; the characters
    // passed go into collect when one is given (NUL characters left out).
    void seek_before(char const *set, std::string *collect = nullptr);
    bool skip_section(unsigned int size);
    void analyze_token(StrPtr const &token, katRecord<NCStrPtr, StrPtr> &record);
    static void exchange_escape(StrPtr &text);
    static void exchange_rev_escape(StrPtr &text);

private:
    // While one is alive (they nest), reading scans the channel's bytes in place when the channel
    // offers them, and the channel's position is brought up to date when the outermost ends.
    class Scan {
    public:
        explicit Scan(kaxSerializer &s) : m_s(s)
        {
            if (m_s.m_scanDepth++ == 0)
                m_s.open_view();
        }
        ~Scan()
        {
            if (--m_s.m_scanDepth == 0)
                m_s.close_view();
        }
        Scan(Scan const &) = delete;
        Scan &operator=(Scan const &) = delete;

    private:
        kaxSerializer &m_s;
    };
    void open_view();
    void close_view();
    // The reading position, as the channel's GetCurrentPos, SetCurrentPos and IsEnd would give it.
    bool tell(long &p);
    bool seek_to(long p);
    bool is_end();
    // Elements from the pool, and back into it.
    kaxStackElement *new_element();
    void recycle(kaxStackElement *e);
    // Splits a tag's text into the element: its name, id and attributes.
    void split_tag(char const *text, char const *end, kaxStackElement &e);
    struct TagName;
    // Splits a tag's text into `attrs`; answers the shared name, or null when the name is held
    // in m_tagText only (the table of names is full), and the id.
    TagName const *split_into(char const *text, char const *end, kaxAttributes &attrs, int &id);
    // The text of the next tag, from after its "<" up to its ">", and the input moved past it; in
    // the channel's bytes when it can be, else in m_scratch. False when the input ends first.
    bool next_tag(char const *&begin, char const *&end);
    // The text from the next "<" up to its ">" (see scan_tag).
    bool scan_tag_text(std::string &text, bool lookOnly);
    // Ends an object made by CreateObject whose read failed or was abandoned; `key` is its entry
    // in the ID record, when it made one.
    void discard(kaxObject *object, int id, bool owned, std::string const *key);
    bool output(char const *text, unsigned long length);
    // Sends the text gathered while an object is written; false when the channel refuses it (or
    // refused a block of it before).
    bool flush();
    // Sends what is gathered and makes room for `room` more characters.
    char *refill(std::size_t room);
    // Forgets the text gathered and not yet sent.
    void drop_output();
    bool write_number(char const *text, std::size_t length);
    // A piece of text is put together where it goes: begin_piece gives room for `room`
    // characters, end_piece takes the text up to `end` and, unless an object is being written
    // (its text goes out in blocks), sends it.
    char *begin_piece(std::size_t room)
    {
        // Writing moves the channel and may move its bytes: reading goes on through the channel.
        if (m_viewing)
            close_view();
        if (static_cast<std::size_t>(m_outEnd - m_outAt) < room)
            return refill(room);
        return m_outAt;
    }
    bool end_piece(char *end)
    {
        m_outAt = end;
        return m_batching ? !m_outFailed : flush();
    }
    // A new line and the tabs of the writing depth, and the room it takes (a shallow one is
    // copied in a block of a fixed size).
    static constexpr int kBlockTabs = 32;
    std::size_t line_start_room() const
    {
        return 1 + static_cast<std::size_t>(m_depth > kBlockTabs ? m_depth : kBlockTabs);
    }
    char *put_line_start(char *p) const;
    // "<" and the tag name.
    char *put_tag_open(char *p, int id, kaxObject const &object) const;
    // ' name="value"', both escaped, and the most room it can take.
    static constexpr std::size_t kLongestEscape = 5;
    std::size_t attribute_room(int attr, std::size_t length, kaxObject const &object) const;
    char *put_attribute(char *p, int attr, char const *value, std::size_t length, kaxObject const &object) const;
    static char *put_escaped(char *p, char const *text, std::size_t length);
    // The fixed text of a tag for one class of object, its names looked up once in a write:
    // "<NAME>" (attr kPlainTag), "</NAME>" (kEndTag), or "<NAME ATTR=\"" before the value of
    // one attribute (attr its id). Null when the text is too long to keep.
    static constexpr int kPlainTag = INT_MIN;
    static constexpr int kEndTag = INT_MIN + 1;
    static constexpr std::size_t kTagTextBytes = 48;
    struct TagText {
        void const *type = nullptr;
        int id = 0;
        int attr = 0;
        std::size_t length = 0;
        char text[kTagTextBytes];
    };
    TagText const *tag_text(int id, int attr, kaxObject const &object);
    // A start tag of an element without the common attributes, with `count` attributes
    // (ascending ids) and their texts.
    bool write_start_tag(int id, int const *attrs, std::size_t count, StrPtr const *values,
                         kaxObject const &object);
    bool step_back();
    int next_char();
    // The next character (-1 at the end or when the position cannot be told), with `p` the
    // position it stands at.
    int next_char_at(long &p);
    // From the next "<" up to its ">", the text between into `text`; false when the input ends
    // first. `lookOnly`: the input stays where it was when a tag is found; else it stays where it
    // was only when none is.
    bool scan_tag(StrPtr &text, bool lookOnly);
    // Forgets the current element (the input ran out); false, the answer of the failed read.
    bool drop_current();
    // Whether text other than blanks stands before the next "<" (none: false); does not move.
    bool text_before_tag();
    // The first word of the number text before the next "<" (false when there is none); the
    // input is left on the character that ends it. `start` is where the word began.
    // The word is in `text`: in the channel's bytes when it can be read there, else in `word`.
    bool number_token(std::string &word, long &start, std::string_view &text);
    // The number word as a terminated string (m_number).
    std::string const &as_c_string(std::string_view text);
    void unread_number(long start);
    // The word of a plain number (no "#", no zero byte) standing before the next "<" in the
    // channel's bytes; the input does not move. False: read it the general way.
    bool plain_number_in_place(std::string_view &word);
    // A plain decimal number standing before the next "<" in the channel's bytes, read exactly
    // and passed over. False: the input did not move; read it another way.
    bool plain_real_in_place(double &v);
    // The number text before the next "<" handed to `parse`; what it refuses is left unread.
    template <typename Parse> bool read_number(Parse const &parse);
    template <typename T> bool read_integer(T &v, bool is_signed);
    template <typename T> bool read_real(T &v);
    template <typename T> bool write_real(T v, RADIX radix);
    bool read_hex32(char const *token, unsigned int &v);

    kaxIO *m_io = nullptr;
    kaxIOView m_view;
    bool m_viewing = false;
    unsigned long m_pos = 0;
    unsigned m_scanDepth = 0;
    katArray<kaxStackElement *> m_stack;
    kaxCoreKernel *m_kernel;
    // What the serializer reads and writes belongs to its kernel's textures.
    kaxKernelAtWork m_atWork;
    kaxStackElement *m_current = nullptr;
    // The BOX and MODEL objects of this text by their ID attribute, the key folded to lower case
    // (IDs match without regard to case). A text may hold hundreds of thousands of them, so they
    // sit in one open-addressed table rather than in a node per entry.
    class IdRecord {
    public:
        // False (and nothing changes) when the key is there already.
        bool Insert(std::string key, kaxObject *object);
        kaxObject *Find(std::string const &key) const;
        void Remove(std::string const &key);

    private:
        struct Entry {
            std::string key;
            kaxObject *object;
            bool removed;
        };
        // The entry holding the key, or -1.
        std::size_t locate(std::string const &key, std::size_t hash) const;
        void place(std::size_t hash, std::size_t index);
        void grow();

        std::vector<Entry> m_entries;
        // Open-addressed slots, a power of two in number and at most half filled: 0 for an empty
        // one, else the upper half of the key's hash over the entry's index plus one.
        std::vector<std::uint64_t> m_slots;
    };
    IdRecord m_ids;
    int m_depth = 0;
    katChainedList<kaxStrPair> m_textures;
    kaxSimpleBox *m_root = nullptr;
    kaxObject const *m_rootObject = nullptr;
    bool m_closed = false;
    // Memory kept aside while the outermost object is read, released when an allocation fails.
    static constexpr std::size_t kReserveBytes = 4u << 20;
    std::unique_ptr<char[]> m_reserve;
    bool m_reading = false;
    // Counts the tags made current, so a reader can tell whether it still stands on its start tag.
    unsigned long m_tagCount = 0;
    // m_tagCount when the innermost element being read was entered.
    static constexpr unsigned long kNoOpenElement = ~0ul;
    unsigned long m_openStart = kNoOpenElement;
    // Text written while an object is written goes out in blocks of about this size.
    static constexpr std::size_t kBatchBytes = 64 * 1024;
    // Text being put together, from m_outBegin up to m_outAt, with room up to m_outEnd: in the
    // channel's own bytes when it offers room (a memory stream, so nothing is copied again), else
    // in m_outOwn, which is sent with Output.
    char *m_outBegin = nullptr;
    char *m_outAt = nullptr;
    char *m_outEnd = nullptr;
    bool m_outInChannel = false;
    // Sending a block failed while an object was written: its write fails.
    bool m_outFailed = false;
    std::unique_ptr<char[]> m_outOwn;
    std::size_t m_outOwnSize = 0;
    bool m_batching = false;
    // Tag texts by a hash of class, id and attribute; emptied when an outermost write begins.
    static constexpr std::size_t kTagTexts = 64;
    std::unique_ptr<TagText[]> m_tagTexts;
    std::vector<kaxStackElement *> m_spare;
    // Tag names met (capitals, "/" before an end tag's) with their common id, shared by the
    // elements that carry them; a bounded number, the rest are held by their elements.
    struct TagName {
        StrPtr text;
        int id;
    };
    std::unordered_map<std::string, std::unique_ptr<TagName>> m_tagNames;
    struct RecentTag {
        std::string name;
        TagName const *tag = nullptr;
    };
    static constexpr std::size_t kRecentTags = 64;
    RecentTag m_recentTags[kRecentTags];
    std::string m_tagText;
    // Tag texts split lately, by a hash of the text; short texts only.
    static constexpr std::size_t kSplitTags = 256;
    static constexpr std::size_t kSplitTagBytes = 96;
    std::unique_ptr<kaxSplitTag> m_splitTags[kSplitTags];
    // Work buffers of the token and tag scanners and of the number readers.
    std::string m_scratch;
    std::string m_number;
    // The region scanned last for the next "<": from m_ltFrom up to the "<" at m_ltAt (-1: none),
    // the last non-blank character at m_ltLastText, on the channel m_ltIO.
    kaxIO *m_ltIO = nullptr;
    long m_ltFrom = 0;
    long m_ltAt = -1;
    long m_ltLastText = -1;
};
