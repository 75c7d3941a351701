/*
 * Converts a shape's tables to text and back. Read wraps read_block, which clears the shape,
 * checks the opening tag and lets each section keyword choose a reader; CheckIndex then repairs
 * the references between the tables. Write mirrors this, sending its tables through write_section.
 * Both directions share m_textures, which links the texture numbers in material entries to
 * texture-manager ids, so textures have to be handled before materials. The field parsers and text
 * builders convert single values from and to a StrPtr.
 */
#include "kaxShapeFiler.h"

#include <new>
#include <string>
#include <vector>

#include "kaxIO.h"
#include "kaxKernelLink.h"
#include "kaxPolygon.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxShapeText.h"
#include "kaxShapeWarning.h"
#include "kaxStringTable.h"
#include "kaxTextureManager.h"

using namespace kaxshapetext;

namespace {
// All bits set stands for "no index". No table length exceeds it, so a plain range test catches it
// too; a check that allows a missing index has to exempt it explicitly, as CheckIndex does.
constexpr unsigned kNone = static_cast<unsigned>(-1);
// An opening brace or bracket ends a token just as a blank does, so "Position{" and "Position {"
// give the same keyword. The bracket itself stays unread, because read_entries needs it to tell
// the two section forms apart.
constexpr char kTokenEnds[] = " \t\r\n{[";

// The result points into the characters of s and takes its length from StrLen, so it must not be
// used after s is changed or destroyed.
std::string_view view(StrPtr const &s)
{
    return std::string_view(s.data(), s.StrLen());
}

} // namespace

// Only the pointer is kept. The destructor deletes no shape and copies of the filer point to the
// same one, so the shape has to outlive them all. Null is accepted here and makes Read and Write
// return false.
kaxShapeFiler::kaxShapeFiler(kaxShape *shape) : m_shape(shape), m_textures(8, 256) {}

kaxShapeFiler::kaxShapeFiler(kaxShapeFiler const &o) : m_shape(o.m_shape), m_textures(o.m_textures) {}

kaxShapeFiler &kaxShapeFiler::operator=(kaxShapeFiler const &o)
{
    m_shape = o.m_shape;
    m_textures = o.m_textures;
    return *this;
}

kaxShapeFiler::~kaxShapeFiler() = default;

// ---------------------------------------------------------------------------------------------
// Field parsers and builders

bool kaxShapeFiler::CheckVersion(StrPtr const &version)
{
    // The start value is what lets empty text pass: v stays 0.0, which is not above 1.0. A version
    // of "1.1" parses but is refused by the comparison.
    double v = 0.0;
    if (!parse_double(view(version), v))
        return false;
    return v <= 1.0;
}

bool kaxShapeFiler::CheckEndTag(StrPtr const &token)
{
    return token == "</KAS>";
}

bool kaxShapeFiler::ReadInteger(StrPtr const &text, int &v)
{
    long x = 0;
    bool ok = parse_long(view(text), 10, x);
    v = static_cast<int>(x);
    return ok;
}

bool kaxShapeFiler::ReadID(StrPtr const &text, unsigned &v)
{
    return parse_id(view(text), v);
}

bool kaxShapeFiler::ReadFloat(StrPtr const &text, float &v)
{
    return parse_float(view(text), v);
}

bool kaxShapeFiler::ReadHex(StrPtr const &text, unsigned &v)
{
    long x = 0;
    bool ok = parse_long(view(text), 16, x);
    v = static_cast<unsigned>(static_cast<int>(x));
    return ok;
}

bool kaxShapeFiler::ReadTexCoord(StrPtr const &text, kadPoint &v)
{
    return parse_floats(view(text), v.data(), 2);
}

bool kaxShapeFiler::ReadVector3(StrPtr const &text, kadVector3 &v)
{
    // Starts from the present value of v, so components the text does not supply keep what they
    // had when the result is set, even if the answer is false.
    float f[3] = {v.X(), v.Y(), v.Z()};
    bool ok = parse_floats(view(text), f, 3);
    v.Set(f[0], f[1], f[2]);
    return ok;
}

bool kaxShapeFiler::ReadTuple4(StrPtr const &text, kadTuple4 &v)
{
    return parse_floats(view(text), v.data(), 4);
}

bool kaxShapeFiler::ReadColor(StrPtr const &text, kadColor &v)
{
    return parse_color(view(text), v);
}

namespace {
void append_to(StrPtr &text, std::string const &piece)
{
    text += piece.c_str();
}
} // namespace

void kaxShapeFiler::AddInteger(StrPtr &text, int v)
{
    std::string s;
    append_d(s, v);
    append_to(text, s);
}

void kaxShapeFiler::AddID(StrPtr &text, unsigned v)
{
    // The cast makes a missing index, with all bits set, come out as -1 instead of 4294967295.
    AddInteger(text, static_cast<int>(v));
}

void kaxShapeFiler::AddFloat(StrPtr &text, float v)
{
    std::string s;
    append_g(s, v);
    append_to(text, s);
}

void kaxShapeFiler::AddHex(StrPtr &text, unsigned v)
{
    std::string s;
    append_hex(s, v);
    append_to(text, s);
}

void kaxShapeFiler::AddTexCoord(StrPtr &text, kadPoint const &v)
{
    std::string s;
    append_g(s, v.X());
    s += ' ';
    append_g(s, v.Y());
    append_to(text, s);
}

void kaxShapeFiler::AddVector3(StrPtr &text, kadVector3 const &v)
{
    std::string s;
    append_g(s, v.X());
    s += ' ';
    append_g(s, v.Y());
    s += ' ';
    append_g(s, v.Z());
    append_to(text, s);
}

void kaxShapeFiler::AddTuple4(StrPtr &text, kadTuple4 const &v)
{
    std::string s;
    for (unsigned i = 0; i < 4; ++i) {
        if (i)
            s += ' ';
        append_g(s, v[i]);
    }
    append_to(text, s);
}

void kaxShapeFiler::AddColor(StrPtr &text, kadColor const &v, bool hex)
{
    std::string s;
    append_color(s, v, hex);
    append_to(text, s);
}

// The Write builders are not virtual, but they go through the virtual Add builders. An override of
// an Add method therefore changes the matching Write method too.
void kaxShapeFiler::WriteInteger(StrPtr &text, int v)
{
    text = "";
    AddInteger(text, v);
}
void kaxShapeFiler::WriteID(StrPtr &text, unsigned v)
{
    text = "";
    AddID(text, v);
}
void kaxShapeFiler::WriteFloat(StrPtr &text, float v)
{
    text = "";
    AddFloat(text, v);
}
void kaxShapeFiler::WriteHex(StrPtr &text, unsigned v)
{
    text = "";
    AddHex(text, v);
}
void kaxShapeFiler::WriteTexCoord(StrPtr &text, kadPoint const &v)
{
    text = "";
    AddTexCoord(text, v);
}
void kaxShapeFiler::WriteVector3(StrPtr &text, kadVector3 const &v)
{
    text = "";
    AddVector3(text, v);
}
void kaxShapeFiler::WriteTuple4(StrPtr &text, kadTuple4 const &v)
{
    text = "";
    AddTuple4(text, v);
}
void kaxShapeFiler::WriteColor(StrPtr &text, kadColor const &v, bool hex)
{
    text = "";
    AddColor(text, v, hex);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool kaxShapeFiler::Read(kaxSerializer &s)
{
    try {
        bool const read = read_block(s);
        // Runs after a failed read as well. Apart from the out-of-memory case, a read that fails
        // part way leaves the sections read so far in the shape.
        if (m_shape)
            m_shape->FitTables();
        return read;
    } catch (std::bad_alloc const &) {
        // Out of memory: the read fails and gives back what it took.
        if (kaxTextureManager *tm = kaxKernelTextureManager(kaxGlobalKernel()))
            for (unsigned i = 0; i < m_textures.GetLength(); ++i)
                tm->Unlock(m_textures[i]);
        m_textures.RemoveAll();
        if (m_shape)
            m_shape->Clear();
        return false;
    }
}

bool kaxShapeFiler::read_block(kaxSerializer &s)
{
    // Emptied before the first test, so that TextureList does not show ids of an earlier Read or
    // Write when this call fails.
    m_textures.RemoveAll();
    if (!m_shape)
        return false;
    m_shape->Clear();
    if (!s.RefIO())
        return false;
    bool result = false;
    {
        Cursor in(s);
        std::string token;
        in.skip_blanks();
        in.token(token, " \t\r\n>");
        if (token != "<KAS")
            return false;
        bool version_ok = true;
        // A bare "<KAS>" skips this block and leaves the culling state as Clear set it. In "<KAS
        // /1.0>" the token after the tag starts with '/', and the rest of it, "1.0", goes to
        // CheckVersion. The second token call runs only when something follows the version.
        if (in.peek() != '>') {
            in.skip_blanks();
            in.token(token, " \t\r\n>");
            if (!token.empty() && token[0] == '/') {
                version_ok = CheckVersion(StrPtr(token.c_str() + 1));
                if (in.peek() != '>')
                    in.token(token, ">");
            }
            // After "/1.0>" the token still holds the version text, which differs from BOTHSIDES,
            // so culling is switched on. Only the exact word turns it off.
            m_shape->SetCullFace(token != "BOTHSIDES");
            if (!version_ok)
                return false;
        }
        result = true;
        bool ended = false;
        // A token that matches no branch is passed over without failing the read, so unknown words
        // between sections do no harm to the result.
        while (!ended) {
            // The end tag may close the input itself; anything else cut off by the end fails.
            if (!in.token(token, kTokenEnds) && token != "</KAS>") {
                result = false;
                break;
            }
            if (token == "</KAS>") {
                ended = true;
            } else if (token == "Position") {
                // The reader stands on the left of && on purpose: it has to run even when result
                // is already false, otherwise the section's text would stay unread and be taken
                // for keywords. The same holds for the branches below.
                result = ReadPositions(in) && result;
            } else if (token == "Normal") {
                result = ReadNormals(in) && result;
            } else if (token == "Material") {
                result = ReadMaterials(in) && result;
            } else if (token == "Vertex") {
                result = ReadVertices(in) && result;
            } else if (token == "TexCoord") {
                result = ReadTexCoords(in) && result;
            } else if (token == "Texture") {
                result = ReadTexture(in, s) && result;
            } else if (token == "Object") {
                result = ReadObjects(in) && result;
            } else if (token == "MainMaterial") {
                std::string number;
                in.token(number, " \t\r\n<{[");
                unsigned v = 0;
                bool ok;
                // Written as an unsigned number, so the whole 32-bit range reads back; an older
                // "-1" still reads as all bits set.
                if (!number.empty() && number[0] == '#')
                    ok = parse_u32(std::string_view(number).substr(1), 16, v);
                else if (!number.empty() && number[0] == '-')
                    ok = parse_id(number, v);
                else
                    ok = parse_u32(number, 10, v);
                if (ok)
                    m_shape->SetDefaultMaterial(v);
                else
                    result = false;
            } else if (token.empty() && (in.peek() == '{' || in.peek() == '[')) {
                // A stray '{' or '[' outside a section: step over it, or the reader would stand still.
                in.get();
            }
        }
    }
    // The ids are needed until the last Material section has been read, so the unlocking waits
    // until after the loop. A text that was cut off gets here too, which releases the textures
    // read before the cut.
    if (kaxTextureManager *tm = kaxKernelTextureManager(kaxGlobalKernel()))
        for (unsigned i = 0; i < m_textures.GetLength(); ++i)
            tm->Unlock(m_textures[i]);
    // Repairs run only on a text that was read without failure. They cause a warning but do not
    // turn the result into false.
    if (result && !CheckIndex())
        kaxShowShapeWarning(LoadResString(46), LoadResString(47));
    return result;
}

// Hands the text between '[' and ']' of each entry to on_entry. A section is either one entry
// directly after the keyword, "Position [1 2 3]", or a list in braces. The string_view points into
// a buffer that the next entry overwrites, so on_entry must not keep it. The answer is true in
// every case; damaged entries are dropped.
template <typename OnEntry>
bool kaxShapeFiler::read_entries(Cursor &in, OnEntry on_entry)
{
    if (!in.seek_to("{["))
        return true;
    std::string entry;
    if (in.get() == '[') {
        if (in.text_through(entry, "]")) {
            on_entry(std::string_view(entry));
            in.get();
        }
        return true;
    }
    for (;;) {
        in.skip_blanks();
        int c = in.peek();
        if (c < 0)
            return true;
        if (c == '}') {
            in.get();
            return true;
        }
        // An entry without its closing bracket is not handed on. The missing end tag then makes
        // read_block fail, so the cut is still reported.
        if (!in.text_through(entry, "]"))
            return true;
        // Text up to the next ']' counts as an entry only if its first character after the blanks
        // is '['. Anything else in front of the bracket discards that piece, and reading goes on
        // behind it.
        std::string_view t = trim_head(entry);
        if (!t.empty() && t[0] == '[')
            on_entry(t.substr(1));
    }
}

bool kaxShapeFiler::ReadPositions(Cursor &in)
{
    // Declared outside the lambda, so a component that an entry does not supply carries over from
    // the entry before; for the first entry it is 0. Normals and texture coordinates are read the
    // same way.
    float f[3] = {0.0f, 0.0f, 0.0f};
    katArray<kadPosition> &table = m_shape->Positions();
    read_entries(in, [&](std::string_view e) {
        parse_floats(e, f, 3);
        table.Append(kadPosition(f[0], f[1], f[2]));
    });
    // Has to follow the last Append so that it sees the complete table. A second Position section
    // appends to the same table and computes it again.
    m_shape->CulcBoundingShape();
    return true;
}

bool kaxShapeFiler::ReadNormals(Cursor &in)
{
    float f[3] = {0.0f, 0.0f, 0.0f};
    katArray<kadVector3> &table = m_shape->Normals();
    read_entries(in, [&](std::string_view e) {
        parse_floats(e, f, 3);
        table.Append(kadVector3(f[0], f[1], f[2]));
    });
    return true;
}

bool kaxShapeFiler::ReadTexCoords(Cursor &in)
{
    float f[2] = {0.0f, 0.0f};
    katArray<kadPoint> &table = m_shape->TexCoords();
    read_entries(in, [&](std::string_view e) {
        parse_floats(e, f, 2);
        table.Append(kadPoint(f[0], f[1]));
    });
    return true;
}

bool kaxShapeFiler::ReadMaterials(Cursor &in)
{
    unsigned made = 0;
    unsigned first = m_shape->Materials().GetLength();
    read_entries(in, [&](std::string_view e) { read_material_entry(e, made); });
    // Links the only texture to the only material of this section even if the entry names no
    // texture; write_material_entry relies on this when it leaves the number out. The index first
    // is needed because the table may hold materials of an earlier section.
    if (m_textures.GetLength() == 1 && made == 1)
        m_shape->Materials()[first].SetTextureID(m_textures[0]);
    return true;
}

// An entry is color:specular:shininess:texture:emission:placement, where trailing fields may be
// missing. An empty field leaves the value a new kaxMaterial has.
void kaxShapeFiler::read_material_entry(std::string_view entry, unsigned &made)
{
    std::string_view field[6];
    std::string_view rest = entry;
    bool more = true;
    for (unsigned i = 0; i < 6 && more; ++i) {
        // The placement record holds no ':'; whatever follows the fifth ':' belongs to it.
        if (i == 5) {
            field[i] = rest;
            break;
        }
        field[i] = split(rest, ':', rest, more);
    }
    // An entry without a color makes no material and is not counted in made. Materials behind it
    // move down by one index.
    if (field[0].empty())
        return;
    kaxMaterial m;
    // Parsing starts from the material's own color, so parts the text does not supply keep their
    // defaults. Specular and emission follow the same pattern.
    kadColor c = m.GetColor();
    parse_color(field[0], c);
    m.SetColor(c);
    if (!field[1].empty()) {
        c = m.GetSpecular();
        parse_color(field[1], c);
        m.SetSpecular(c);
    }
    if (!field[2].empty()) {
        float shininess = 0.0f;
        parse_float(field[2], shininess);
        m.SetShininess(shininess);
    }
    if (!field[3].empty()) {
        unsigned position = kNone;
        parse_id(field[3], position);
        // The number is a place in m_textures, not a manager id. The test rejects kNone and
        // numbers beyond the textures read so far, which is why a Texture section has to come
        // before the materials that use it.
        if (position < m_textures.GetLength())
            m.SetTextureID(m_textures[position]);
    }
    if (!field[4].empty()) {
        c = m.GetEmission();
        parse_color(field[4], c);
        m.SetEmission(c);
    }
    if (field[5].substr(0, 4) == "TX01")
        read_placement(field[5], m);
    m_shape->Materials().Append(m);
    ++made;
}

bool kaxShapeFiler::ReadVertices(Cursor &in)
{
    katArray<kaxVertex> &table = m_shape->Vertices();
    // An entry is position:normal:texcoord:material, and only the position is required; without a
    // valid one the vertex is dropped. Empty fields are skipped: "5::2" sets position 5 and
    // texture coordinate 2 and leaves normal and material as a new kaxVertex has them.
    read_entries(in, [&](std::string_view e) {
        std::string_view rest = e;
        bool more = true;
        std::string_view position = trim_tail(split(rest, ':', rest, more));
        unsigned id = kNone;
        if (!parse_id(position, id))
            return;
        kaxVertex v;
        v.SetPositionID(id);
        if (more) {
            std::string_view normal = trim_tail(split(rest, ':', rest, more));
            if (!normal.empty() && (parse_id(normal, id), true))
                v.SetNormalID(id);
        }
        if (more) {
            std::string_view tex = trim_tail(split(rest, ':', rest, more));
            if (!tex.empty() && (parse_id(tex, id), true))
                v.SetTexCoordID(id);
        }
        if (more) {
            std::string_view material = trim_tail(rest);
            if (!material.empty() && (parse_id(material, id), true))
                v.SetMaterialID(id);
        }
        table.Append(v);
    });
    return true;
}

bool kaxShapeFiler::ReadObjects(Cursor &in)
{
    katPtrArray<kaxDrawObject> &faces = m_shape->DrawObjects();
    read_entries(in, [&](std::string_view e) {
        std::string_view rest = e;
        bool more = true;
        std::string_view corners = trim_head(split(rest, ':', rest, more));
        // Room for one corner more than a face may have. A fifth number is still collected, so n
        // becomes 5 and the entry is rejected below instead of passing as a quad with its end cut
        // off.
        unsigned ids[5];
        unsigned n = 0;
        while (n < 5) {
            std::size_t k = corners.find_first_of(" ,\t");
            std::string_view piece = k == std::string_view::npos ? corners : corners.substr(0, k);
            // An empty piece ends the list, so a blank between the last corner and the colon, as
            // in "0 1 2 :3", still gives three corners.
            if (piece.empty())
                break;
            unsigned id = kNone;
            parse_id(piece, id);
            ids[n++] = id;
            if (k == std::string_view::npos)
                break;
            corners = corners.substr(k + 1);
        }
        if (n != 3 && n != 4)
            return;
        // The two defaults differ: a face without a material field gets material 0, while one
        // without a normal field gets none. "0 1 2:3" is thus a triangle with material 3 and no
        // normal.
        unsigned material = 0, normal = kNone, id = kNone;
        if (more) {
            std::string_view field = trim_tail(split(rest, ':', rest, more));
            if (!field.empty() && (parse_id(field, id), true))
                material = id;
        }
        if (more) {
            std::string_view field = trim_tail(split(rest, ':', rest, more));
            if (!field.empty() && (parse_id(field, id), true))
                normal = id;
        }
        kaxPolygon *face = n == 3 ? static_cast<kaxPolygon *>(new kaxTriangle(ids[0], ids[1], ids[2]))
                                  : static_cast<kaxPolygon *>(new kaxQuad(ids[0], ids[1], ids[2], ids[3]));
        face->SetMaterialID(material);
        face->SetNormalID(normal);
        faces.Append(face);
    });
    return true;
}

// Works in three steps whose order matters: judge the vertices and work out their new numbers,
// repair or remove the faces with those numbers, and only then close the gaps in the vertex table.
// An index of kNone counts as valid for normals, texture coordinates and materials, but not for
// positions.
bool kaxShapeFiler::CheckIndex()
{
    kaxShape &shape = *m_shape;
    unsigned P = shape.Positions().GetLength(), N = shape.Normals().GetLength(),
             T = shape.TexCoords().GetLength(), M = shape.Materials().GetLength();
    katArray<kaxVertex> &vertices = shape.Vertices();
    unsigned V = vertices.GetLength();
    unsigned replacement = shape.GetDefaultMaterial();
    bool clean = true;
    std::vector<unsigned> renumber(V);
    std::vector<bool> bad(V, false);
    unsigned removed = 0;
    kaxVertex *vs = vertices;
    for (unsigned v = 0; v < V; ++v) {
        // The new number is the old one less the bad vertices before it. With four vertices of
        // which number 1 is bad, renumber holds 0, 1, 1, 2, so a face 0 2 3 becomes 0 1 2. The
        // entry of a bad vertex is not used, because faces test bad first.
        renumber[v] = v - removed;
        kaxVertex &x = vs[v];
        // A wrong position or texture coordinate costs the whole vertex. A wrong normal or
        // material is only replaced, by none and by the default material.
        if (x.GetPositionID() >= P || (x.GetTexCoordID() >= T && x.GetTexCoordID() != kNone)) {
            bad[v] = true;
            ++removed;
            clean = false;
            continue;
        }
        if (x.GetNormalID() >= N && x.GetNormalID() != kNone) {
            x.SetNormalID(kNone);
            clean = false;
        }
        if (x.GetMaterialID() >= M && x.GetMaterialID() != kNone) {
            x.SetMaterialID(replacement);
            clean = false;
        }
    }
    katPtrArray<kaxDrawObject> &faces = shape.DrawObjects();
    for (unsigned i = 0; i < faces.GetLength();) {
        kaxDrawObject *face = faces.At(i);
        // Null faces are taken out without touching clean, so they alone cause no warning. The
        // index stays where it is, since the next face moves into the freed place.
        if (!face) {
            faces.RemoveAt(i);
            continue;
        }
        if (face->GetMaterialID() >= M && face->GetMaterialID() != kNone) {
            face->SetMaterialID(replacement);
            clean = false;
        }
        if (auto *polygon = dynamic_cast<kaxPolygon *>(face))
            if (polygon->GetNormalID() >= N && polygon->GetNormalID() != kNone) {
                polygon->SetNormalID(kNone);
                clean = false;
            }
        bool face_bad = false;
        for (unsigned k = 0; k < face->GetNumVertex(); ++k) {
            unsigned id = face->GetVertexIDAt(k);
            // The range test has to come first, because bad has only V elements. Corners before
            // the faulty one may already be renumbered by then, which does not matter as the face
            // is removed.
            if (id >= V || bad[id]) {
                face_bad = true;
                break;
            }
            face->SetVertexIDAt(k, renumber[id]);
        }
        if (face_bad) {
            faces.RemoveAt(i);
            clean = false;
            continue;
        }
        ++i;
    }
    if (removed) {
        // Moves the kept vertices forward in place; w never passes v, so nothing is overwritten
        // before it is copied. In the example above w ends at 3 and the last vertex is cut off.
        unsigned w = 0;
        for (unsigned v = 0; v < V; ++v)
            if (!bad[v])
                vs[w++] = vs[v];
        vertices.RemoveBlock(w, V - w);
    }
    return clean;
}

// ---------------------------------------------------------------------------------------------
// Writing

template <typename OnEntry>
void kaxShapeFiler::write_section(Writer &out, char const *name, unsigned n, OnEntry on_entry)
{
    // Two or more entries are put in braces, while a single one follows the name directly;
    // read_entries accepts both forms.
    std::string &b = out.buffer();
    out.tabs();
    b += name;
    b += ' ';
    if (n > 1)
        b += "{\n ";
    out.inc();
    for (unsigned i = 0; i < n; ++i) {
        if (n > 1)
            out.tabs();
        b += '[';
        on_entry(b, i);
        b += "]\n ";
        // The buffer may be emptied only between entries. The entry writers remember a start
        // offset into it for cut_colons, and a flush within an entry would make that offset wrong.
        out.flush_if_full();
    }
    out.dec();
    out.tabs();
    if (n > 1)
        b += "} ";
    b += "\n ";
}

namespace {
// Drops empty fields at the end of an entry. The start offset keeps the loop from eating colons
// that belong to text written before the entry.
void cut_colons(std::string &b, std::size_t start)
{
    while (b.size() > start && b.back() == ':')
        b.pop_back();
}
} // namespace

bool kaxShapeFiler::Write(kaxSerializer &s)
{
    m_textures.RemoveAll();
    if (!m_shape)
        return false;
    Writer out(s);
    std::string &b = out.buffer();
    b += '\n';
    out.tabs();
    b += m_shape->GetCullFace() ? "<KAS /1.0>" : "<KAS /1.0 BOTHSIDES>";
    b += '\n';
    out.inc();
    // Zero is not written, so a text without this line leaves the default material the shape has
    // after Clear.
    if (m_shape->GetDefaultMaterial() != 0) {
        out.tabs();
        b += "MainMaterial\t";
        append_u(b, m_shape->GetDefaultMaterial());
        b += " \n";
        out.tabs();
    }
    // Has to run before WriteMaterials, as it fills m_textures, from which the material entries
    // take their texture numbers. The same order in the text serves the reader, which can link
    // only textures it has already met.
    WriteTexture(out, s);
    if (m_shape->Positions().GetLength())
        WritePositions(out);
    if (m_shape->Normals().GetLength())
        WriteNormals(out);
    if (m_shape->Materials().GetLength())
        WriteMaterials(out);
    if (m_shape->TexCoords().GetLength())
        WriteTexCoords(out);
    if (m_shape->Vertices().GetLength())
        WriteVertices(out);
    if (m_shape->DrawObjects().GetLength())
        WriteObjects(out);
    out.dec();
    out.tabs();
    b += "</KAS>\n ";
    return out.flush() || true;
}

void kaxShapeFiler::WritePositions(Writer &out)
{
    kadPosition const *p = m_shape->Positions();
    write_section(out, "Position", m_shape->Positions().GetLength(), [p](std::string &b, unsigned i) {
        append_g(b, p[i].X());
        b += ' ';
        append_g(b, p[i].Y());
        b += ' ';
        append_g(b, p[i].Z());
    });
}

void kaxShapeFiler::WriteNormals(Writer &out)
{
    kadVector3 const *p = m_shape->Normals();
    write_section(out, "Normal", m_shape->Normals().GetLength(), [p](std::string &b, unsigned i) {
        append_g(b, p[i].X());
        b += ' ';
        append_g(b, p[i].Y());
        b += ' ';
        append_g(b, p[i].Z());
    });
}

void kaxShapeFiler::WriteTexCoords(Writer &out)
{
    kadPoint const *p = m_shape->TexCoords();
    write_section(out, "TexCoord", m_shape->TexCoords().GetLength(), [p](std::string &b, unsigned i) {
        append_g(b, p[i].X());
        b += ' ';
        append_g(b, p[i].Y());
    });
}

void kaxShapeFiler::WriteMaterials(Writer &out)
{
    kaxMaterial const *m = m_shape->Materials();
    write_section(out, "Material", m_shape->Materials().GetLength(),
                  [this, m](std::string &b, unsigned i) { write_material_entry(b, m[i]); });
}

void kaxShapeFiler::write_material_entry(std::string &b, kaxMaterial const &m) const
{
    std::size_t start = b.size();
    // Specular or emission of this value is left empty, as is a shininess of 0. This reads back
    // correctly only while a new kaxMaterial starts with the same values, since the reader leaves
    // them untouched.
    kadColor const none(0, 0, 0, 1);
    append_color(b, m.GetColor(), false);
    b += ':';
    if (m.GetSpecular() != none)
        append_color(b, m.GetSpecular(), false);
    b += ':';
    if (m.GetShininess() != 0.0f)
        append_g(b, m.GetShininess());
    b += ':';
    unsigned t = m.GetTextureID();
    unsigned count = m_textures.GetLength();
    bool one_material = m_shape->Materials().GetLength() == 1;
    // Writes the texture's place in the list, not its manager id: with the ids 4 and 9 listed, a
    // material using 9 gets 1. The number is left out for a lone material with texture id 0 and a
    // list of one, a pair ReadMaterials links by itself. If nothing in the list matches, the field
    // stays empty.
    if ((t != kNone && count != 1) || (count == 1 && !(t == 0 && one_material)))
        for (unsigned k = 0; k < count; ++k)
            if (m_textures[k] == t) {
                append_u(b, k);
                break;
            }
    b += ':';
    if (m.GetEmission() != none)
        append_color(b, m.GetEmission(), false);
    b += ':';
    if (m.TexInfo().GetLength() != 0)
        write_placement(b, m);
    cut_colons(b, start);
}

void kaxShapeFiler::WriteVertices(Writer &out)
{
    kaxVertex const *v = m_shape->Vertices();
    // A missing index leaves its field empty but keeps the colon, so later fields hold their
    // place. Position 5 with only texture coordinate 2 first gives "5::2:", and cut_colons
    // shortens it to "5::2".
    write_section(out, "Vertex", m_shape->Vertices().GetLength(), [v](std::string &b, unsigned i) {
        std::size_t start = b.size();
        append_d(b, static_cast<int>(v[i].GetPositionID()));
        unsigned rest[3] = {v[i].GetNormalID(), v[i].GetTexCoordID(), v[i].GetMaterialID()};
        for (unsigned id : rest) {
            b += ':';
            if (id != kNone)
                append_d(b, static_cast<int>(id));
        }
        cut_colons(b, start);
    });
}

void kaxShapeFiler::WriteObjects(Writer &out)
{
    katPtrArray<kaxDrawObject> const &faces = m_shape->DrawObjects();
    // A null face has nothing to write; the section lists only real faces.
    std::vector<kaxDrawObject const *> list;
    list.reserve(faces.GetLength());
    for (unsigned i = 0; i < faces.GetLength(); ++i)
        if (kaxDrawObject const *f = faces.At(i))
            list.push_back(f);
    write_section(out, "Object", static_cast<unsigned>(list.size()), [&list](std::string &b, unsigned i) {
        kaxDrawObject const &f = *list[i];
        std::size_t start = b.size();
        for (unsigned k = 0; k < f.GetNumVertex(); ++k) {
            if (k)
                b += ' ';
            append_d(b, static_cast<int>(f.GetVertexIDAt(k)));
        }
        // Written also when it is -1: left out, it would read back as material 0.
        b += ':';
        append_d(b, static_cast<int>(f.GetMaterialID()));
        b += ':';
        // Only polygons carry a normal index. Other faces, and polygons without one, end after the
        // material, because cut_colons removes the last colon: "0 1 2:3".
        auto const *polygon = dynamic_cast<kaxPolygon const *>(&f);
        if (polygon && polygon->GetNormalID() != kNone)
            append_d(b, static_cast<int>(polygon->GetNormalID()));
        cut_colons(b, start);
    });
}
