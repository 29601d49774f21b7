// Text operations that every part of the library builds on: copying into a
// character array, reading a number, cutting, trimming, justifying, searching,
// splitting delimited records, replacing and changing case.
//
//   CL002_CADENAS::token_c("01| A |B|", '|', 2)      == "A"
//   CL002_CADENAS::justificar("123", 8, '0')         == "00000123"
//
// Conventions: positions count from 1, a position of 0 in a result means "not
// found", 9999 stands for "all", and an argument out of range never fails: it
// gives the empty text, 0 or the text unchanged. Texts are 8-bit strings;
// bytes 0x80-0xFF are neither letters, digits nor whitespace. conver_num,
// quitar_espacios, alfanum, justificar, token_c, campos_c and conver_ab see
// a text only up to its first NUL byte (token trims its field the same way).
//
// Threads: no state; every operation may be called from any thread at once.
// Pointers: the array string_char returns belongs to the caller until it
// releases it with delete[]; every other operation returns a new value.
#ifndef NOMINA_TEXT_CADENAS_H
#define NOMINA_TEXT_CADENAS_H

#include <string>
#include <vector>

class CL002_CADENAS {
 public:
  CL002_CADENAS() = delete;

  // Every operation reads its texts through const references and returns a
  // new value: the caller's strings are never modified. Operations that need
  // only the start of a text (subcadena, conver_num, token_c, token,
  // buscar_secuencia for an early occurrence) read no further than that.

  // New NUL-terminated array holding the text's bytes; release it with
  // delete[].
  static char* string_char(const std::string& texto);

  // The decimal number at the start of the text (after leading whitespace):
  // one optional sign, digits, an optional '.' and digits. No exponent and no
  // separators: "12abc" is 12, "1,250.50" is 1, "abc" and "--5" are 0.
  static double conver_num(const std::string& texto);

  // At most `longitud` bytes from 1-based position `inicio`. Empty when the
  // text is empty, inicio < 1, inicio > length or longitud < 1.
  static std::string subcadena(const std::string& texto, int inicio,
                               int longitud);

  // modo -1: leading whitespace removed; 0: leading whitespace and trailing
  // spaces (only 0x20) removed; 1: trailing spaces removed; 2: as 0, then every
  // run of spaces becomes one space. Any other mode: the text unchanged.
  static std::string quitar_espacios(const std::string& texto, int modo);

  // Only the letters A-Z, a-z and the digits of the text, in order.
  static std::string alfanum(const std::string& texto);

  // Exactly `ancho` bytes: the text right-aligned over `relleno`; a longer
  // text keeps its last `ancho` bytes. ancho < 1 or > 999: text unchanged.
  static std::string justificar(const std::string& texto, int ancho,
                                char relleno);

  // Note the order: the sequence sought first, the text searched second.
  // 1-based position of occurrence `ocurrencia` (matches may overlap), 0 when
  // there are fewer; with ocurrencia 9999 the number of occurrences instead.
  // 0 for an empty sequence or text, a sequence longer than the text, or
  // ocurrencia <= 0.
  static int buscar_secuencia(const std::string& secuencia,
                              const std::string& texto, int ocurrencia);

  // Field `n` (from 1) of a record whose fields each END with `separador`,
  // trimmed as quitar_espacios mode 0. A last field without its separator is
  // not a field: token_c("a|b", '|', 2) is empty. n < 1 gives the empty text.
  // To read many fields of one record, campos_c reads them all in one pass.
  static std::string token_c(const std::string& texto, char separador, int n);

  // Every field of the record in one pass: element i is
  // token_c(texto, separador, i + 1), and there are as many elements as
  // fields that end with their separator (token_c gives the empty text
  // beyond them).
  //   campos_c(" a |b||c", '|')  == {"a", "b", ""}      // "c" has no end
  static std::vector<std::string> campos_c(const std::string& texto,
                                           char separador);

  // As token_c with a separator of one or more bytes. Occurrences may
  // overlap, as buscar_secuencia counts them; a field between two
  // overlapping ones is empty. Every n is a field number (9999 included).
  static std::string token(const std::string& texto,
                           const std::string& separador, int n);

  // Every occurrence of `buscado` replaced by `reemplazo`, each time the
  // first occurrence of the text as it stands, until none is left, so that
  // occurrences formed with the inserted text are replaced too: three spaces
  // with "  " -> " " give one space, 20 'a' then 20 'b' with "ab" -> "ba"
  // give 20 'b' then 20 'a'. Unchanged when the text or `buscado` is empty
  // or `buscado` is longer than the text. Every byte of the text is kept,
  // whatever its length.
  //
  // That loop ends whenever the replacement is shorter than `buscado` or as
  // long (and different). Two kinds of pair could make it go on without end,
  // and are cut short:
  //   - a replacement that holds `buscado` itself: each occurrence of the
  //     given text is then replaced once, and the search goes on after the
  //     inserted text ("a-b", "-", "--" gives "a--b");
  //   - a longer replacement that keeps forming new occurrences with its
  //     neighbours ("ab" -> "bbaa" on "aab"): once such replacements have
  //     made the text four times as long as it would be with each occurrence
  //     of the given text replaced once, plus 64 KiB, the search goes on
  //     after each inserted text from there on.
  // And a replacement as long as `buscado` that re-forms it ends, but may
  // need a number of replacements that grows with the square of the text
  // (or faster). Two such shapes get the loop's result in one pass: a run
  // of one byte shortened ("  " -> " ") and two bytes swapped ("ab" -> "ba":
  // each stretch of a's and b's ends with its b's first). For any other,
  // once 4 replacements per byte of the text plus 2^20 have been made, the
  // search goes on after each inserted text from there on.
  // Time: linear in the text for a fixed pair (apart from what
  // std::string::find takes), whatever the pair.
  static std::string reemplazar(const std::string& texto,
                                const std::string& buscado,
                                const std::string& reemplazo);

  // modo 1: a-z to upper case; any other mode: A-Z to lower case.
  static std::string conver_ab(const std::string& texto, int modo);

  // Conversion between percent-escaped, 8-bit Latin and UTF-8 text; see
  // text/caracteres.h, where it is defined.
  static std::string conver_char(const std::string& texto, int modo);
};

#endif  // NOMINA_TEXT_CADENAS_H
