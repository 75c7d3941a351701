// brError: the geometric kernel's exception family. The class is the error code;
// an object carries only the throwing module's name, the line and an element id.
#ifndef BR_ERROR_H
#define BR_ERROR_H

// Forms a three-level exception tree in which a handler picks its scope by the type it catches:
// one leaf, one severity class, or brError for the whole family. The root holds the data and the
// accessors, and the severity and leaf classes are stamped out by macros that only forward the
// constructor arguments and, in leaves, override ErrName. For instance, brEuler::NoModule throws
// brErrNoModule("brEuler", 0), which a handler for brErrNorm also catches, reading "brEuler" from
// File(), 0 from Line() and "brErrNoModule" from ErrName(). The root has no base class, so a
// handler for std::exception does not catch these errors.
class brError {
public:
  // There is no default constructor, so each throw has to give a module name and a line; the
  // element id starts at 0 and has to be set separately.
  brError(char const *file, int line) : m_file(file), m_line(line), m_elID(0) {}
  // Copying into a plain brError, as a handler that catches by value does, cuts off the leaf part,
  // and ErrName then answers null; catch by reference to keep it.
  brError(brError const &) = default;
  brError &operator=(brError const &) = default;
  virtual ~brError() {}

  // Name of the leaf class; null for the root and the severity classes.
  virtual char const *ErrName() const { return nullptr; }

  char const *File() const { return m_file; }
  int Line() const { return m_line; }
  int ElID() const { return m_elID; }
  // Not const, so a handler that wants to add the id needs a non-const reference, and a bare throw
  // then passes on the same object with its leaf type.
  void SetElID(int id) { m_elID = id; }

private:
  // Copies share this pointer, and the exception outlives the function that threw it, so a local
  // buffer would dangle here; a string literal lasts.
  char const *m_file;  // static text, not owned
  int m_line;
  int m_elID;
};

// Leaves ErrName alone, so an object of a severity class itself still answers null.
#define BR_ERROR_SEVERITY(name)                                      \
  class name : public brError {                                      \
  public:                                                            \
    name(char const *file, int line) : brError(file, line) {}        \
  };

// These four have to stand before the leaf table is expanded, since each leaf names one of them as
// its base.
BR_ERROR_SEVERITY(brErrFatal)  // the machine: memory, disk
BR_ERROR_SEVERITY(brErrProg)   // a fault of the caller or of the kernel's bookkeeping
BR_ERROR_SEVERITY(brErrNorm)   // ordinary failures caused by the input
BR_ERROR_SEVERITY(brErrWarn)   // warnings; nothing throws it

#undef BR_ERROR_SEVERITY

// Every leaf with its severity class, in one table.
#define BR_ERROR_LEAVES(X)                                                                   \
  X(brErrNoMemory, brErrFatal) X(brErrDiskFull, brErrFatal)                                  \
  X(brErrOverflow, brErrProg) X(brErrUnderflow, brErrProg) X(brErrDestroyed, brErrProg)      \
  X(brErrInvResult, brErrProg) X(brErrInvBasic, brErrProg)                                   \
  X(brErrNoModule, brErrNorm) X(brErrNoSupport, brErrNorm) X(brErrFileNoOpen, brErrNorm)     \
  X(brErrFileNoRead, brErrNorm) X(brErrFileNoWrite, brErrNorm)                               \
  X(brErrFileInvAttr, brErrNorm) X(brErrMaxIter, brErrNorm) X(brErrInvFormat, brErrNorm)     \
  X(brErrInvFlag, brErrNorm) X(brErrInvMode, brErrNorm) X(brErrInvString, brErrNorm)         \
  X(brErrInvVersion, brErrNorm) X(brErrInvNumber, brErrNorm) X(brErrInvLength, brErrNorm)    \
  X(brErrInvAngle, brErrNorm) X(brErrInvParam, brErrNorm) X(brErrInvKnot, brErrNorm)         \
  X(brErrInvEps, brErrNorm) X(brErrInvTol, brErrNorm) X(brErrInvVector, brErrNorm)           \
  X(brErrInvMatrix, brErrNorm) X(brErrInvPolyln, brErrNorm) X(brErrInvPolygon, brErrNorm)    \
  X(brErrInvSpType, brErrNorm) X(brErrInvCvType, brErrNorm) X(brErrInvSfType, brErrNorm)     \
  X(brErrInvCsType, brErrNorm) X(brErrInvSsType, brErrNorm) X(brErrInvPtData, brErrNorm)     \
  X(brErrInvCvData, brErrNorm) X(brErrInvSfData, brErrNorm) X(brErrInvPoint, brErrNorm)      \
  X(brErrInvCurve, brErrNorm) X(brErrInvSurface, brErrNorm) X(brErrInvCvSeq, brErrNorm)      \
  X(brErrInvSfSet, brErrNorm) X(brErrInvBound, brErrNorm) X(brErrInvAttr, brErrNorm)         \
  X(brErrInvElem, brErrNorm) X(brErrPermElem, brErrNorm) X(brErrTempElem, brErrNorm)         \
  X(brErrDepElem, brErrNorm) X(brErrIndElem, brErrNorm) X(brErrInvWorld, brErrNorm)          \
  X(brErrInvModel, brErrNorm) X(brErrInvLayer, brErrNorm) X(brErrInvGroup, brErrNorm)        \
  X(brErrInvShell, brErrNorm) X(brErrInvFace, brErrNorm) X(brErrInvLoop, brErrNorm)          \
  X(brErrInvEdge, brErrNorm) X(brErrInvHalf, brErrNorm) X(brErrInvVertex, brErrNorm)         \
  X(brErrNgFace, brErrNorm) X(brErrGsFace, brErrNorm) X(brErrInvFcSet, brErrNorm)            \
  X(brErrInvEdSeq, brErrNorm) X(brErrNoIntpl, brErrNorm) X(brErrInvEuler, brErrNorm)         \
  X(brErrInvHistory, brErrNorm) X(brErrNoHistory, brErrNorm) X(brErrHstClosed, brErrNorm)    \
  X(brErrHstOpened, brErrNorm) X(brErrHstLocked, brErrNorm) X(brErrHstRootNode, brErrNorm)   \
  X(brErrHstLeafNode, brErrNorm)

#define BR_ERROR_LEAF(name, base)                                    \
  class name : public base {                                         \
  public:                                                            \
    name(char const *file, int line) : base(file, line) {}           \
    char const *ErrName() const override { return #name; }           \
  };

BR_ERROR_LEAVES(BR_ERROR_LEAF)

#undef BR_ERROR_LEAF

#endif
