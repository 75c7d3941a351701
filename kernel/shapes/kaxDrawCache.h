#pragma once
// A shape's drawings kept as OpenGL display lists, one for each way of drawing it and each list
// space (the contexts that share display lists, as windows do through wglShareLists). The drawing
// context fills and calls them (kaxDraw::DrawCached); the owner says by its change counter when a
// list no longer shows it.
#include <vector>

class kaxDrawCache {
public:
    kaxDrawCache() = default;
    // A copy starts empty: lists belong to the object that made them.
    kaxDrawCache(kaxDrawCache const &) {}
    kaxDrawCache &operator=(kaxDrawCache const &) { return *this; }
    // Lists of the current context's space go at once, others when their space draws next.
    ~kaxDrawCache();

    // One way of drawing in one list space. `revision` 0 marks a list that shows nothing valid.
    struct Entry {
        unsigned space = 0;
        unsigned key = 0;
        unsigned startMaterial = 0;
        unsigned list = 0;
        unsigned long long revision = 0;
        // The last material the drawing applied (by index into the shape's table), none when it
        // applied none; the context's record of its material follows it after a call.
        unsigned lastMaterial = static_cast<unsigned>(-1);
        // What a call leaves of OpenGL's current colour and material.
        enum Colour : unsigned char { kUntouched, kLastMaterial, kChanged };
        Colour colour = kChanged;
    };

    Entry *Find(unsigned space, unsigned key, unsigned startMaterial);
    Entry &Add(Entry const &e);
    // A free list name of the space for a new entry; 0 when none is left.
    static unsigned NewList(unsigned space);
    unsigned Length() const { return static_cast<unsigned>(m_entries.size()); }

    // The list space of the current OpenGL context, made on first sight: false when no context is
    // current or a list is being compiled. Queues of lists released elsewhere are deleted here.
    static bool CurrentSpace(unsigned &space);
    // How many caches have let their lists go so far: a list that calls lists of other caches
    // stays valid only while this count stands still.
    static unsigned long long Releases();

private:
    std::vector<Entry> m_entries;
};
