/*
 * Keeps textures and their lock counts in two arrays indexed by the same id, with a record from
 * name to id beside them. AddTexture fills an entry with one lock, Lock and Unlock move the count,
 * and the last Unlock empties the entry and queues the OpenGL name in m_deleted.
 */
#include "kaxTextureManager.h"

#include "kaxTextureData.h"
#include "windows.h"

namespace {
unsigned const kNone = static_cast<unsigned>(-1);
}

kaxTextureManager::kaxTextureManager() : m_textures(16, 8), m_names(8, 8), m_locks(16, 8), m_deleted(8, 8) {}

kaxTextureManager::~kaxTextureManager()
{
    for (unsigned i = 0; i < m_textures.GetLength(); ++i) {
        if (kaxTextureData *t = m_textures[i]) {
            if (t->RefTmpName().StrLen() > 0)
                DeleteFileA(t->RefTmpName().data());
            delete t;
        }
    }
}

unsigned kaxTextureManager::AddTexture(StrPtr const &name, kaxTextureData *data)
{
    if (!data || name.StrLen() == 0)
        return kNone;
    // Registering the same pair again counts as a lock: the second call returns the same id and
    // the count goes from 1 to 2.
    if (unsigned const *id = m_names.Find(name)) {
        if (m_textures[*id] != data)
            return kNone;
        Lock(*id);
        return *id;
    }
    // The table owns its textures, so one pointer in two entries would be deleted twice.
    for (unsigned i = 0; i < m_textures.GetLength(); ++i)
        if (m_textures[i] == data)
            return kNone;
    // The first emptied entry is reused: with ids 0 to 2 given out and 1 emptied, the next texture
    // gets 1.
    for (unsigned i = 0; i < m_textures.GetLength(); ++i) {
        if (!m_textures[i]) {
            m_textures[i] = data;
            m_names.Insert(name, i);
            m_locks[i] = 1;
            return i;
        }
    }
    unsigned id = m_textures.Append(data);
    m_names.Insert(name, id);
    m_locks.Append(1u);
    return id;
}

unsigned kaxTextureManager::Lock(StrPtr const &name)
{
    unsigned const *id = m_names.Find(name);
    if (!id)
        return kNone;
    Lock(*id);
    return *id;
}

bool kaxTextureManager::Lock(unsigned id)
{
    if (id >= m_textures.GetLength() || !m_textures[id])
        return false;
    ++m_locks[id];
    return true;
}

bool kaxTextureManager::Unlock(unsigned id)
{
    if (id >= m_textures.GetLength() || !m_textures[id])
        return false;
    if (--m_locks[id] != 0)
        return false;
    // The name must be fetched while the entry is still filled, since GetTextureName answers ""
    // for an empty one.
    StrPtr name = GetTextureName(id);
    kaxTextureData *t = m_textures[id];
    AddDeleteTextureID(t->GetListID());
    delete t;
    m_textures[id] = nullptr;
    m_names.Remove(name);
    return false;
}

bool kaxTextureManager::ExistTexture(StrPtr const &name) const
{
    return m_names.Find(name) != nullptr;
}

kaxTextureData *kaxTextureManager::TexDataAt(unsigned id) const
{
    return id < m_textures.GetLength() ? m_textures[id] : nullptr;
}

StrPtr kaxTextureManager::GetTextureName(unsigned id) const
{
    if (id >= m_textures.GetLength() || !m_textures[id])
        return StrPtr("");
    for (unsigned i = 0; i < m_names.GetLength(); ++i)
        if (m_names.ValueAt(i) == id)
            return m_names.KeyAt(i);
    return StrPtr("");
}

unsigned kaxTextureManager::DeleteTextureAt(unsigned i) const
{
    return i < m_deleted.GetLength() ? m_deleted[i] : kNone;
}
