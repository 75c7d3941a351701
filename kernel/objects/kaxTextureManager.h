#pragma once
// The kernel's table of textures. Each registered texture gets a small integer id (its table
// index) and a lock count; it is deleted when its last lock goes. Table entries are only emptied,
// never removed, so the ids of live textures never change.
#include "StrPtr.h"
#include "katArray.h"
#include "katRecord.h"
#include "katRegularArray.h"

class kaxTextureData;

class kaxTextureManager {
public:
    kaxTextureManager();
    kaxTextureManager(kaxTextureManager const &) = delete;
    kaxTextureManager &operator=(kaxTextureManager const &) = delete;
    // Deletes every texture (and its temporary file); OpenGL names still in use are left alone.
    virtual ~kaxTextureManager();

    // Registers data under name with one lock; -1 for null data, an empty name, a name taken by
    // other data, or data already registered under another name.
    unsigned AddTexture(StrPtr const &name, kaxTextureData *data);
    // The id of name with one more lock; -1 when the name is not registered.
    unsigned Lock(StrPtr const &name);
    bool Lock(unsigned id);
    // One lock less; at none the texture is deleted and its OpenGL name deferred for deletion.
    // The answer is always false.
    bool Unlock(unsigned id);
    bool ExistTexture(StrPtr const &name) const;
    kaxTextureData *TexDataAt(unsigned id) const;
    StrPtr GetTextureName(unsigned id) const;
    unsigned LengthTextureArray() const { return m_textures.GetLength(); }
    // The OpenGL names waiting for a frame with a current context.
    unsigned LengthDeleteTexture() const { return m_deleted.GetLength(); }
    unsigned DeleteTextureAt(unsigned i) const;
    void ResetDeletTexure() { m_deleted.RemoveAll(); }

protected:
    void AddDeleteTextureID(unsigned glName) { m_deleted.Append(glName); }

private:
    katArray<kaxTextureData *> m_textures;
    katRecord<StrPtr, unsigned int> m_names;
    katArray<unsigned int> m_locks;
    katRegularArray<unsigned int> m_deleted;
};
