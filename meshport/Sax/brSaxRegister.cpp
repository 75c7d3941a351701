// The built-in handler set of a reading context, in registration order.
#include "brSaxReadCtx.h"
#include "brSaxElems.h"

// Fills a reading context with its element handlers by creating one object per element and passing
// it to AddHandler, which takes ownership, so nothing is deleted here. Every handler also receives
// the context itself, through which the handlers reach the shared state of the read.
void brSaxRegisterBuiltins(brSaxReadCtx *c) {
  c->AddHandler(new brSaxElemXVL3(c));
  // One class serves six elements here. The name is what the handler is registered under and the
  // SAX_ code tells the instances apart, so another element of this sort needs its own pair of
  // both.
  c->AddHandler(new brSaxElemPlain("Links", c, SAX_LINKS));
  c->AddHandler(new brSaxElemPlain("Materials", c, SAX_MATERIALS));
  c->AddHandler(new brSaxElemPlain("Textures", c, SAX_TEXTURES));
  c->AddHandler(new brSaxElemPlain("EnvTextures", c, SAX_ENVTEXTURES));
  c->AddHandler(new brSaxElemPlain("Environment", c, SAX_ENVIRONMENT));
  c->AddHandler(new brSaxElemPlain("Positions", c, SAX_POSITIONS));
  c->AddHandler(new brSaxElemBinaries(c));
  c->AddHandler(new brSaxElemLink(c));
  c->AddHandler(new brSaxElemMaterial(c));
  c->AddHandler(new brSaxElemTexture(c));
  c->AddHandler(new brSaxElemEnvTexture(c));
  c->AddHandler(new brSaxElemViewpoint(c));
  c->AddHandler(new brSaxElemLight(c));
  c->AddHandler(new brSaxElemPosition(c));
  c->AddHandler(new brSaxElemBinary(c));
  c->AddHandler(new brSaxElemCrdSys(c));
  c->AddHandler(new brSaxElemGroup(c));
  c->AddHandler(new brSaxElemShell(c));
  c->AddHandler(new brSaxElemLayer(c));
  // XYZ, UV and RGB share their class with Coord, Normal, TexCoord and Color further down, so a
  // change to that class reaches all seven elements.
  c->AddHandler(new brSaxElemVectors("XYZ", c, SAX_XYZ));
  c->AddHandler(new brSaxElemVectors("UV", c, SAX_UV));
  c->AddHandler(new brSaxElemVectors("RGB", c, SAX_RGB));
  c->AddHandler(new brSaxElemMembers("Faces", c, SAX_FACES));
  c->AddHandler(new brSaxElemMembers("Edges", c, SAX_EDGES));
  c->AddHandler(new brSaxElemMembers("Vertices", c, SAX_VERTICES));
  c->AddHandler(new brSaxElemFace(c));
  c->AddHandler(new brSaxElemEdge(c));
  c->AddHandler(new brSaxElemVtx(c));
  c->AddHandler(new brSaxElemTextureTransform(c));
  c->AddHandler(new brSaxElemTextureProjection(c));
  c->AddHandler(new brSaxElemSfCmp(c));
  c->AddHandler(new brSaxElemCvCmp(c));
  // Polygon and Polyline run the same code and differ only in the name and code given here.
  c->AddHandler(new brSaxElemStored("Polygon", c, SAX_POLYGON));
  c->AddHandler(new brSaxElemStored("Polyline", c, SAX_POLYLINE));
  c->AddHandler(new brSaxElemVectors("Coord", c, SAX_COORD));
  c->AddHandler(new brSaxElemVectors("Normal", c, SAX_NORMAL));
  c->AddHandler(new brSaxElemVectors("TexCoord", c, SAX_TEXCOORD));
  c->AddHandler(new brSaxElemVectors("Color", c, SAX_COLOR));
  c->AddHandler(new brSaxElemAttribute(c));
}
