// List spaces and the display lists of shapes in them.
//
// No window system call tells which contexts share display lists, so each space marks itself with
// an empty list under a name of its own: a context in which that name is a list is in that space.
// Shape lists take names from a high range of their space, away from the low names that
// glGenLists hands out and that some renderers claim outright.
#include "kaxDrawCache.h"

#include <GL/gl.h>

#include <mutex>

namespace {

constexpr GLuint kMarkerBase = 0x7F000000u;
constexpr GLuint kListBase = 0x40000000u;
constexpr GLuint kListEnd = kMarkerBase;

struct Space {
    GLuint nextList = kListBase;
    // Lists released while another space's context was current.
    std::vector<GLuint> released;
};

struct Spaces {
    std::mutex lock;
    std::vector<Space> all;
    unsigned long long releases = 0;
};

Spaces &spaces()
{
    static Spaces *s = new Spaces(); // outlives every shape, even those destroyed at exit
    return *s;
}

GLuint marker(unsigned space)
{
    return kMarkerBase + space;
}

void delete_released(Space &s)
{
    for (GLuint list : s.released)
        glDeleteLists(list, 1);
    s.released.clear();
}

} // namespace

bool kaxDrawCache::CurrentSpace(unsigned &space)
{
    GLint compiling = 0;
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (compiling != 0)
        return false;
    Spaces &s = spaces();
    std::lock_guard<std::mutex> guard(s.lock);
    unsigned const n = static_cast<unsigned>(s.all.size());
    for (unsigned k = 0; k < n; ++k)
        if (glIsList(marker(k))) {
            delete_released(s.all[k]);
            space = k;
            return true;
        }
    if (marker(n) == 0xFFFFFFFFu)
        return false;
    glNewList(marker(n), GL_COMPILE);
    glEndList();
    // Without a current context nothing was made, and no space either.
    if (!glIsList(marker(n)))
        return false;
    s.all.emplace_back();
    space = n;
    return true;
}

unsigned long long kaxDrawCache::Releases()
{
    Spaces &s = spaces();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.releases;
}

kaxDrawCache::Entry *kaxDrawCache::Find(unsigned space, unsigned key, unsigned startMaterial)
{
    for (Entry &e : m_entries)
        if (e.space == space && e.key == key && e.startMaterial == startMaterial)
            return &e;
    return nullptr;
}

kaxDrawCache::Entry &kaxDrawCache::Add(Entry const &e)
{
    m_entries.push_back(e);
    return m_entries.back();
}

unsigned kaxDrawCache::NewList(unsigned space)
{
    Spaces &s = spaces();
    std::lock_guard<std::mutex> guard(s.lock);
    if (space >= s.all.size())
        return 0;
    Space &sp = s.all[space];
    // Names some other code took in this space are passed over.
    while (sp.nextList < kListEnd && glIsList(sp.nextList))
        ++sp.nextList;
    if (sp.nextList >= kListEnd)
        return 0;
    return sp.nextList++;
}

kaxDrawCache::~kaxDrawCache()
{
    if (m_entries.empty())
        return;
    Spaces &s = spaces();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.releases;
    for (Entry const &e : m_entries) {
        if (e.space >= s.all.size())
            continue;
        if (glIsList(marker(e.space)))
            glDeleteLists(e.list, 1);
        else
            s.all[e.space].released.push_back(e.list);
    }
}
