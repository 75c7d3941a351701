#pragma once
// Reads one shape from, and writes one shape as, a block of shape text: "<KAS /1.0>", sections
// of positions, normals, materials, vertices, texture coordinates, embedded textures and faces,
// and "</KAS>". The block stands alone in "*.kas" files and inside a SHAPE element's DATA.
// It works on the character stream of a serializer.
#include <string>
#include <string_view>

#include "StrPtr.h"
#include "kadColor.h"
#include "kadPoint.h"
#include "kadTuple4.h"
#include "kadVector3.h"
#include "katRegularArray.h"

class kaxSerializer;
class kaxShape;
class kaxTextureData;
class kaxMaterial;
namespace kaxshapetext {
class Cursor;
class Writer;
}

class kaxShapeFiler {
public:
    using Cursor = kaxshapetext::Cursor;
    using Writer = kaxshapetext::Writer;

    explicit kaxShapeFiler(kaxShape *shape);
    kaxShapeFiler(kaxShapeFiler const &o);
    kaxShapeFiler &operator=(kaxShapeFiler const &o);
    virtual ~kaxShapeFiler();

    // Clears the shape and fills it from the text at the serializer's position.
    bool Read(kaxSerializer &s);
    // Writes the shape at the serializer's position; false only without a shape.
    bool Write(kaxSerializer &s);

    // True when the whole text is a number (C strtod syntax) not above 1.0; empty text passes.
    virtual bool CheckVersion(StrPtr const &version);
    virtual bool CheckEndTag(StrPtr const &token);

    // Field parsers: each parses the whole text and answers whether all of it was used; what was
    // parsed stays stored either way.
    virtual bool ReadInteger(StrPtr const &text, int &v);
    virtual bool ReadID(StrPtr const &text, unsigned &v);
    virtual bool ReadFloat(StrPtr const &text, float &v);
    virtual bool ReadHex(StrPtr const &text, unsigned &v);
    virtual bool ReadTexCoord(StrPtr const &text, kadPoint &v);
    virtual bool ReadVector3(StrPtr const &text, kadVector3 &v);
    virtual bool ReadTuple4(StrPtr const &text, kadTuple4 &v);
    virtual bool ReadColor(StrPtr const &text, kadColor &v);

    // Text builders: Add appends, Write empties the string first.
    virtual void AddInteger(StrPtr &text, int v);
    virtual void AddID(StrPtr &text, unsigned v);
    virtual void AddFloat(StrPtr &text, float v);
    virtual void AddHex(StrPtr &text, unsigned v);
    virtual void AddTexCoord(StrPtr &text, kadPoint const &v);
    virtual void AddVector3(StrPtr &text, kadVector3 const &v);
    virtual void AddTuple4(StrPtr &text, kadTuple4 const &v);
    virtual void AddColor(StrPtr &text, kadColor const &v, bool hex = false);
    void WriteInteger(StrPtr &text, int v);
    void WriteID(StrPtr &text, unsigned v);
    void WriteFloat(StrPtr &text, float v);
    void WriteHex(StrPtr &text, unsigned v);
    void WriteTexCoord(StrPtr &text, kadPoint const &v);
    void WriteVector3(StrPtr &text, kadVector3 const &v);
    void WriteTuple4(StrPtr &text, kadTuple4 const &v);
    void WriteColor(StrPtr &text, kadColor const &v, bool hex = false);

    // Texture-manager indices of the textures of the text, ascending.
    katRegularArray<unsigned int> const &TextureList() const { return m_textures; }

protected:
    // Repairs bad indices in the shape; true when nothing had to be repaired.
    bool CheckIndex();

    virtual bool ReadPositions(Cursor &in);
    virtual bool ReadNormals(Cursor &in);
    virtual bool ReadMaterials(Cursor &in);
    virtual bool ReadVertices(Cursor &in);
    virtual bool ReadTexCoords(Cursor &in);
    virtual bool ReadTexture(Cursor &in, kaxSerializer &s);
    virtual bool ReadObjects(Cursor &in);
    virtual void WritePositions(Writer &out);
    virtual void WriteNormals(Writer &out);
    virtual void WriteMaterials(Writer &out);
    virtual void WriteVertices(Writer &out);
    virtual void WriteTexCoords(Writer &out);
    virtual void WriteTexture(Writer &out, kaxSerializer &s);
    virtual void WriteObjects(Writer &out);

    // The texture's data as base64 lines; false only without texture data.
    bool WriteTexFile(Writer &out, kaxTextureData const *texture);
    // One group of one to three bytes into four characters, padded with '='.
    static void EncordBase64(unsigned char const *in, char *out, int count);
    // Four characters into up to three bytes; the number of data bytes, or -1 for characters
    // outside the alphabet or misplaced padding.
    static int DecordBase64(char const *in, unsigned char *out);

    // The material entry fields, shared by reader and writer.
    void read_material_entry(std::string_view entry, unsigned &made);
    void write_material_entry(std::string &out, kaxMaterial const &m) const;
    void read_placement(std::string_view field, kaxMaterial &m);
    void write_placement(std::string &out, kaxMaterial const &m) const;

private:
    // Reads the entries of a section into `entries` (texts between '[' and ']').
    template <typename OnEntry>
    bool read_entries(Cursor &in, OnEntry on_entry);
    template <typename OnEntry>
    void write_section(Writer &out, char const *name, unsigned n, OnEntry on_entry);
    bool read_block(kaxSerializer &s);
    void write_base64_lines(Writer &out, std::string const &bytes);
    bool read_embedded(Cursor &in, kaxSerializer &s, StrPtr const &name, StrPtr const &type);

    kaxShape *m_shape;
    katRegularArray<unsigned int> m_textures;
};
