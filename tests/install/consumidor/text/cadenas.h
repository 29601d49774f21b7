// The consumer's own header, named like one of the library's folders: the
// library's include path must not hide it.
#ifndef CONSUMIDOR_TEXT_CADENAS_H
#define CONSUMIDOR_TEXT_CADENAS_H
namespace consumidor {
inline int propio() { return 7; }
}  // namespace consumidor
#endif
