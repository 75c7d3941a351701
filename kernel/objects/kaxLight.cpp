/*
 * Holds the settings of one light and moves them to and from the scene text. Single numbers, the
 * light mode and the switch travel as attributes of the light element, handled in ReadStart and
 * WriteStart; colours, position and direction are child elements, handled in ReadInternal and
 * WriteInternal. Writing leaves out what has its default value. The names specific to lights are
 * looked up in one table shared by all lights, which exists as long as at least one light does.
 */
#include "kaxLight.h"

#include "kadValueIO.h"
#include "kaxKeywords.h"
#include "kaxNumber.h"
#include "kaxNumberText.h"
#include "kaxSerializer.h"
#include "kaxString.h"
#include "kaxStringTable.h"
#include "kaxTagList.h"

namespace {
enum {
    // The ids run in step with kNames, so "CUTOFF" at index 6 is 301 + 6 = 307. ReadStart also
    // relies on kExponent to kQuadra being consecutive. A new entry goes at the same place in both
    // lists, and the loop bound in count_up grows with it.
    kAmbient = 301,
    kDiffuse,
    kSpecular,
    kLitPosition,
    kDirection,
    kExponent,
    kCutoff,
    kConstant,
    kLinear,
    kQuadra,
    kLightMode,
    kSwitch
};
char const *const kNames[] = {"AMBIENT",  "DIFFUSE", "SPECULAR", "LITPOSITION", "DIRECTION", "EXPONENT",
                              "CUTOFF",   "CONSTANT", "LINEAR",  "QUADRA",      "LIGHTMODE", "SWITCH"};
} // namespace

unsigned kaxLight::_count = 0;
kaxTagList *kaxLight::_tag_list = nullptr;

KAX_DEFINE_TYPE(kaxLight, kaxObject, "kaxLight")

void kaxLight::count_up()
{
    // The first light builds the shared table. Every constructor has to come through here, because
    // the destructor counts down for every light.
    if (_count == 0) {
        _tag_list = new kaxTagList();
        for (int i = 0; i < 12; ++i)
            _tag_list->TagEntry(NCStrPtr(kNames[i]), kAmbient + i);
    }
    ++_count;
}

// The fourth component of the given position is ignored: the mode decides it, 1 for a positional
// light and 0 for any other.
kaxLight::kaxLight(kadColor const &ambient, kadColor const &diffuse, kadColor const &specular,
                   kadTuple4 const &position, KAX_LIGHT_POS positionMode, KAX_LIGHT_STYLE style,
                   kadVector3 const &spotDirection, bool valid, float spotCutoff, float spotExponent,
                   float constantAttenuation, float linearAttenuation, float quadraticAttenuation)
    : m_position(position[0], position[1], position[2], positionMode == KAX_LIGHT_POS_POSITIONAL ? 1.0f : 0.0f),
      m_direction(spotDirection), m_exponent(spotExponent), m_cutoff(spotCutoff), m_constant(constantAttenuation),
      m_linear(linearAttenuation), m_quadratic(quadraticAttenuation), m_valid(valid), m_style(style)
{
    m_ambient = ambient;
    m_diffuse = diffuse;
    m_specular = specular;
    count_up();
}

kaxLight::kaxLight(kaxLight const &o)
    : kaxObject(o), m_position(o.m_position), m_direction(o.m_direction), m_exponent(o.m_exponent),
      m_cutoff(o.m_cutoff), m_constant(o.m_constant), m_linear(o.m_linear), m_quadratic(o.m_quadratic),
      m_valid(o.m_valid), m_style(o.m_style)
{
    m_ambient = o.m_ambient;
    m_diffuse = o.m_diffuse;
    m_specular = o.m_specular;
    count_up();
}

kaxLight::~kaxLight()
{
    // The last light takes the table with it; a light made later finds the count at 0 and builds a
    // new one.
    if (--_count == 0) {
        delete _tag_list;
        _tag_list = nullptr;
    }
}

// The count stays as it is, since both lights were counted when they were constructed.
kaxLight &kaxLight::operator=(kaxLight const &o)
{
    m_ambient = o.m_ambient;
    m_diffuse = o.m_diffuse;
    m_specular = o.m_specular;
    m_position = o.m_position;
    m_direction = o.m_direction;
    m_exponent = o.m_exponent;
    m_cutoff = o.m_cutoff;
    m_constant = o.m_constant;
    m_linear = o.m_linear;
    m_quadratic = o.m_quadratic;
    m_valid = o.m_valid;
    m_style = o.m_style;
    return *this;
}

bool kaxLight::SetSpotCutoff(float c)
{
    // Accepts 0 to 90 and the single value 180. So 45 and 180 are stored, while 91 is refused and
    // the old cutoff stays; a NaN fails every comparison and is refused too.
    if ((c >= 0.0f && c <= 90.0f) || c == 180.0f) {
        m_cutoff = c;
        return true;
    }
    return false;
}

StrPtr kaxLight::GetSlotCaption() const
{
    return LoadResString(8);
}

bool kaxLight::operator==(kaxObject const &o) const
{
    // The cast below is valid only for a kaxLight, so the type objects are compared by address
    // first.
    if (o.GetType() != &_type)
        return false;
    kaxLight const &l = static_cast<kaxLight const &>(o);
    // Taking both sides as kadTuple4 makes the colours compare as plain tuples, whatever
    // comparison the colour type itself has.
    auto same = [](kadTuple4 const &a, kadTuple4 const &b) { return a == b; };
    return same(m_ambient, l.m_ambient) && same(m_diffuse, l.m_diffuse) && same(m_specular, l.m_specular) &&
           same(m_position, l.m_position) && m_direction == l.m_direction && m_exponent == l.m_exponent &&
           m_cutoff == l.m_cutoff && m_constant == l.m_constant && m_linear == l.m_linear &&
           m_quadratic == l.m_quadratic && m_valid == l.m_valid && m_style == l.m_style;
}

bool kaxLight::operator!=(kaxObject const &o) const
{
    return !operator==(o);
}

StrPtr kaxLight::onPrint()
{
    return StrPtr("Light");
}

bool kaxLight::ReadStart(kaxSerializer &s)
{
    if (s.GetCurrentID() != KAX_ID_LIGHT)
        return false;
    // The attribute names convert through this light.
    s.SetCurrentInstance(this);
    // The order matches the ids from kExponent on: i = 1 reads attribute 307, the cutoff, into
    // m_cutoff. An attribute with no text leaves its number alone, and the writer omits defaults,
    // so a light read into should start out with exponent 0, cutoff 180 and attenuation 1, 0, 0.
    float *numbers[] = {&m_exponent, &m_cutoff, &m_constant, &m_linear, &m_quadratic};
    for (int i = 0; i < 5; ++i) {
        StrPtr const &text = s.GetCurrentAttr(kExponent + i);
        if (text.StrLen() > 0)
            *numbers[i] = static_cast<float>(kaxStrToD(text.data(), nullptr));
    }
    // Unlike the numbers, style and switch are set anew each time: without "HEADLIGHT" the light
    // is a scene light, and without "OFF" it is on.
    m_style = KAX_LIGHT_STYLE_SCENE;
    if (s.GetCurrentAttr(kLightMode) == "HEADLIGHT")
        m_style = KAX_LIGHT_STYLE_HEAD;
    m_valid = true;
    if (s.GetCurrentAttr(kSwitch) == "OFF")
        m_valid = false;
    return true;
}

bool kaxLight::ReadInternal(kaxSerializer &s)
{
    // Kept in a local because ReadTag below replaces the current tag.
    int const id = s.GetCurrentID();
    switch (id) {
    case kAmbient: ReadColor(s, m_ambient); break;
    case kDiffuse: ReadColor(s, m_diffuse); break;
    case kSpecular: ReadColor(s, m_specular); break;
    case kLitPosition: {
        kadPosition p(0.0f, 0.0f, 0.0f);
        ReadPosition(s, p);
        m_position = p;
        break;
    }
    case kDirection: ReadVector3(s, m_direction); break;
    default: return kaxObject::ReadInternal(s);
    }
    s.ReadTag();
    // The tag after the value should close this child, for instance -301 after an ambient colour.
    // The answer is taken before the next ReadTag moves on, and that step is made whether or not
    // the tag matched.
    bool ownEnd = CvtTagToID(s.GetCurrentTag()) == -id;
    s.ReadTag();
    return ownEnd;
}

bool kaxLight::ReadEnd(kaxSerializer &s)
{
    return s.GetCurrentID() == -KAX_ID_LIGHT;
}

bool kaxLight::WriteStart(kaxSerializer &s) const
{
    katRecord<int, kaxObject *> attrs(8, 8);
    // The record holds pointers to these locals, so they are declared outside the conditions and
    // live until WriteStartTag has returned.
    kaxNumber exponent(m_exponent), cutoff(m_cutoff), constant(m_constant), linear(m_linear), quadra(m_quadratic);
    kaxString headlight(StrPtr("HEADLIGHT")), off(StrPtr("OFF"));
    // Only values that differ from the default are entered: a light with cutoff 45 and everything
    // else at its default gets the CUTOFF attribute alone.
    if (m_exponent != 0.0f)
        attrs.Insert(kExponent, &exponent);
    if (m_cutoff != 180.0f)
        attrs.Insert(kCutoff, &cutoff);
    if (m_constant != 1.0f)
        attrs.Insert(kConstant, &constant);
    if (m_linear != 0.0f)
        attrs.Insert(kLinear, &linear);
    if (m_quadratic != 0.0f)
        attrs.Insert(kQuadra, &quadra);
    if (m_style == KAX_LIGHT_STYLE_HEAD)
        attrs.Insert(kLightMode, &headlight);
    if (!m_valid)
        attrs.Insert(kSwitch, &off);
    return s.WriteStartTag(KAX_ID_LIGHT, attrs, *this);
}

bool kaxLight::WriteInternal(kaxSerializer &s) const
{
    // Writes the opening tag, the value and the closing tag, stopping at the first that fails.
    auto child = [&](int id, auto write) { return s.WriteStartTag(id, *this) && write() && s.WriteEndTag(id, *this); };
    // A default value skips its child and is no failure; only a child that was begun and could not
    // be written ends the method with false. The cast makes the test cover all four components.
    if (static_cast<kadTuple4 const &>(m_ambient) != kadTuple4(0, 0, 0, 1) &&
        !child(kAmbient, [&] { return WriteColor(s, m_ambient); }))
        return false;
    if (static_cast<kadTuple4 const &>(m_diffuse) != kadTuple4(1, 1, 1, 1) &&
        !child(kDiffuse, [&] { return WriteColor(s, m_diffuse); }))
        return false;
    if (static_cast<kadTuple4 const &>(m_specular) != kadTuple4(1, 1, 1, 1) &&
        !child(kSpecular, [&] { return WriteColor(s, m_specular); }))
        return false;
    if (m_position != kadTuple4(0, 0, 1, 0) && !child(kLitPosition, [&] { return WriteTuple4(s, m_position); }))
        return false;
    if (m_direction != kadVector3(0, 0, -1) && !child(kDirection, [&] { return WriteVector3(s, m_direction); }))
        return false;
    return true;
}

bool kaxLight::WriteEnd(kaxSerializer &s) const
{
    return s.WriteEndTag(KAX_ID_LIGHT, *this);
}

int kaxLight::onCvtTagToID(StrPtr const &tag) const
{
    int id = kaxObject::onCvtTagToID(tag);
    // 1 means that the base does not know the name, so the common names take precedence over the
    // light's own.
    if (id == 1 && _tag_list)
        return _tag_list->CvtTagToID(NCStrPtr(tag));
    return id;
}

StrPtr const &kaxLight::onCvtIDToTag(int id) const
{
    StrPtr const &name = kaxObject::onCvtIDToTag(id);
    if (name.StrLen() == 0 && _tag_list)
        return _tag_list->CvtIDToTag(id);
    return name;
}
