#include "nomina/text/cadenas.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The operations that work on a NUL-terminated copy see the text only up to
// its first NUL byte.
std::string_view hasta_nul(std::string_view texto) {
  const void* nul = std::memchr(texto.data(), '\0', texto.size());
  if (nul == nullptr) return texto;
  return texto.substr(0, static_cast<const char*>(nul) - texto.data());
}

// Whitespace of the default locale, spelled out so that no locale can change
// it and bytes 0x80-0xFF never count.
bool es_blanco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
bool es_digito(char c) { return c >= '0' && c <= '9'; }
bool es_letra(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view recortar(std::string_view t, bool inicio, bool fin) {
  if (inicio) {
    size_t i = 0;
    while (i < t.size() && es_blanco(t[i])) ++i;
    t.remove_prefix(i);
  }
  if (fin) {
    size_t n = t.size();
    while (n > 0 && t[n - 1] == ' ') --n;
    t = t.substr(0, n);
  }
  return t;
}

// A field as token_c gives it: up to its first NUL, trimmed as mode 0.
std::string campo_recortado(std::string_view campo) {
  return std::string(recortar(hasta_nul(campo), true, true));
}

// The next separator at or after `desde`, or npos when the text (which ends
// at its first NUL) has none. Reads only up to the separator found.
size_t siguiente_separador(std::string_view t, size_t desde, char separador) {
  if (separador == '\0') return std::string_view::npos;
  size_t p = t.find(separador, desde);
  if (p == std::string_view::npos) return p;
  if (std::memchr(t.data() + desde, '\0', p - desde) != nullptr)
    return std::string_view::npos;
  return p;
}

// Knuth-Morris-Pratt matcher of one pattern. The state is the length of the
// longest suffix of what was read that is a prefix of the pattern.
class Patron {
 public:
  explicit Patron(std::string_view patron) : p_(patron), falla_(p_.size(), 0) {
    for (size_t i = 1, k = 0; i < p_.size(); ++i) {
      while (k > 0 && p_[i] != p_[k]) k = falla_[k - 1];
      if (p_[i] == p_[k]) ++k;
      falla_[i] = k;
    }
  }

  size_t largo() const { return p_.size(); }

  // The state after byte c; largo() means the pattern ends there.
  size_t avanzar(size_t k, char c) const {
    if (k == p_.size()) k = falla_[k - 1];
    while (k > 0 && p_[k] != c) k = falla_[k - 1];
    return p_[k] == c ? k + 1 : 0;
  }

  // The state after reading `t` from the start; *completo tells whether the
  // pattern occurs in it.
  size_t leer(std::string_view t, bool* completo) const {
    size_t k = 0;
    *completo = false;
    for (char c : t) {
      k = avanzar(k, c);
      if (k == p_.size()) *completo = true;
    }
    return k;
  }

 private:
  std::string_view p_;
  std::vector<size_t> falla_;
};

// True when an occurrence of `buscado` can ever take in a byte of an inserted
// `reemplazo` (which does not hold `buscado`), whatever surrounds it: the
// replacement lies inside `buscado`, or begins with an end of it, or ends
// with a beginning of it. An empty replacement joins its two neighbours,
// which can form any `buscado` of two or more bytes.
bool puede_formar(std::string_view buscado, std::string_view reemplazo) {
  if (reemplazo.empty()) return buscado.size() >= 2;
  bool dentro;
  if (Patron(reemplazo).leer(buscado, &dentro) > 0 || dentro) return true;
  return Patron(buscado).leer(reemplazo, &dentro) > 0;
}

// The length of the text with each occurrence of the given text replaced
// once, from left to right, the search going on after each.
size_t largo_sin_reexaminar(std::string_view t, std::string_view buscado,
                            std::string_view reemplazo) {
  size_t largo = t.size();
  for (size_t p = t.find(buscado); p != std::string_view::npos;
       p = t.find(buscado, p + buscado.size())) {
    largo = largo - buscado.size() + reemplazo.size();
  }
  return largo;
}

// That text itself: the whole job when no replacement can form a new
// occurrence. A growing result is sized in advance, so that it is never
// copied to a larger buffer.
std::string sin_reexaminar(std::string_view t, std::string_view buscado,
                           std::string_view reemplazo) {
  std::string salida;
  salida.reserve(reemplazo.size() > buscado.size()
                     ? largo_sin_reexaminar(t, buscado, reemplazo)
                     : t.size());
  size_t desde = 0;
  for (size_t p = t.find(buscado); p != std::string_view::npos;
       p = t.find(buscado, desde)) {
    salida.append(t.data() + desde, p - desde);
    salida.append(reemplazo.data(), reemplazo.size());
    desde = p + buscado.size();
  }
  salida.append(t.data() + desde, t.size() - desde);
  return salida;
}

// A run of one byte shortened by rescanning: `buscado` is k copies of the
// byte and the replacement j < k copies. Replacing within a run never makes
// bytes of two runs meet, so each maximal run of m >= k copies ends with
// j + (m - k) % (k - j) of them, as the rescanning loop leaves it; shorter
// runs stay.
std::string acortar_corridas(std::string_view t, char c, size_t k, size_t j) {
  std::string salida(t.size(), '\0');
  char* o = salida.data();
  const char* p = t.data();
  const char* const fin = p + t.size();
  while (p < fin) {
    if (*p != c) {
      *o++ = *p++;
      continue;
    }
    const char* q = p;
    while (q < fin && *q == c) ++q;
    const size_t m = static_cast<size_t>(q - p);
    const size_t quedan = m < k ? m : j + (m - k) % (k - j);
    std::memset(o, c, quedan);
    o += quedan;
    p = q;
  }
  salida.resize(static_cast<size_t>(o - salida.data()));
  return salida;
}

// Two bytes swapped by rescanning ("ab" by "ba"): every swap moves a `b`
// one place to the left past an `a`, and no other byte ever moves, so the
// loop ends with each stretch of the text made only of those two bytes
// holding its b's first and then its a's. The loop makes one swap for each
// pair of an `a` before a `b` in a stretch, quadratic in the stretch's
// length; the result is written in one pass.
std::string ordenar_tramos(std::string_view t, char a, char b) {
  std::string salida(t.size(), '\0');
  char* o = salida.data();
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] != a && t[i] != b) {
      *o++ = t[i++];
      continue;
    }
    size_t de_a = 0, de_b = 0;
    for (; i < t.size() && (t[i] == a || t[i] == b); ++i)
      ++(t[i] == a ? de_a : de_b);
    std::memset(o, b, de_b);
    std::memset(o + de_b, a, de_a);
    o += de_a + de_b;
  }
  return salida;
}

// Replaces, again and again, the first occurrence of the text as it stands,
// without building the whole text at each step. The text is
// salida_ + (pendiente_ read from its end) + resto_: salida_ holds no
// occurrence, and estado_ says how much of its end begins one; pendiente_
// holds the inserted replacements still to be read, reversed. Reading on
// from there finds the first occurrence of the whole text; its bytes are at
// the end of salida_, they are cut and the replacement is put back in front
// of what is left to read.
class Reescritor {
 public:
  Reescritor(std::string_view buscado, std::string_view reemplazo)
      : patron_(buscado), s_(buscado), r_(reemplazo) {}

  std::string ejecutar(std::string_view texto) {
    resto_ = texto;
    salida_.reserve(texto.size());
    // Only a longer replacement can go on forming occurrences for ever.
    if (r_.size() > s_.size()) {
      limite_ = 4 * largo_sin_reexaminar(texto, s_, r_) + (size_t{1} << 16);
    }
    // A replacement as long as `buscado` always ends, but may take a number
    // of replacements that grows with the square of the text or faster. (A
    // shorter one makes at most one replacement a byte.)
    if (r_.size() == s_.size()) {
      reemplazos_ = 4 * texto.size() + (size_t{1} << 20);
    }
    largo_ = texto.size();
    for (;;) {
      if (!pendiente_.empty()) {
        char c = pendiente_.back();
        pendiente_.pop_back();
        leer(c);
      } else if (resto_.empty()) {
        break;
      } else if (estado_ == 0) {
        // Nothing at the end of salida_ begins an occurrence, so the next
        // one lies wholly in resto_.
        size_t p = resto_.find(s_);
        if (p == std::string_view::npos) {
          salida_.append(resto_.data(), resto_.size());
          break;
        }
        salida_.append(resto_.data(), p);
        resto_.remove_prefix(p + s_.size());
        reemplazar_ocurrencia();
      } else {
        char c = resto_.front();
        resto_.remove_prefix(1);
        leer(c);
      }
    }
    return std::move(salida_);
  }

 private:
  void leer(char c) {
    estado_ = patron_.avanzar(estado_, c);
    salida_.push_back(c);
    if (estado_ == s_.size()) {
      salida_.resize(salida_.size() - s_.size());
      reemplazar_ocurrencia();
    }
  }

  // The occurrence has just been taken out of the end of salida_.
  void reemplazar_ocurrencia() {
    largo_ = largo_ - s_.size() + r_.size();
    if (reexaminar_ && limite_ != 0 && largo_ > limite_) reexaminar_ = false;
    if (reexaminar_ && reemplazos_ != 0 && --reemplazos_ == 0) {
      reexaminar_ = false;
    }
    if (reexaminar_) {
      pendiente_.append(r_.rbegin(), r_.rend());
      estado_ = estado_al_final();
    } else {
      // No occurrence may reach into what is inserted from now on.
      salida_.append(r_.data(), r_.size());
      barrera_ = salida_.size();
      estado_ = 0;
    }
  }

  // The state depends only on the last largo() - 1 bytes of salida_ (none of
  // them before the barrier), because salida_ holds no occurrence.
  size_t estado_al_final() const {
    size_t desde = salida_.size() - barrera_ < s_.size()
                       ? barrera_
                       : salida_.size() - (s_.size() - 1);
    bool completo;
    return patron_.leer(std::string_view(salida_).substr(desde), &completo);
  }

  Patron patron_;
  std::string_view s_;
  std::string_view r_;
  std::string_view resto_;
  std::string salida_;
  std::string pendiente_;
  size_t estado_ = 0;
  size_t barrera_ = 0;
  size_t largo_ = 0;       // of the whole text as it stands
  size_t limite_ = 0;      // 0: none
  size_t reemplazos_ = 0;  // left before the rescanning stops; 0: no limit
  bool reexaminar_ = true;
};

}  // namespace

char* CL002_CADENAS::string_char(const std::string& texto) {
  char* arreglo = new char[texto.size() + 1];
  std::memcpy(arreglo, texto.data(), texto.size());
  arreglo[texto.size()] = '\0';
  return arreglo;
}

double CL002_CADENAS::conver_num(const std::string& texto) {
  // A NUL byte is none of the characters read here, so the scan stops at the
  // text's first NUL by itself.
  const std::string& t = texto;
  size_t i = 0;
  while (i < t.size() && es_blanco(t[i])) ++i;
  bool negativo = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negativo = t[i] == '-';
    ++i;
  }
  double valor = 0.0;
  double divisor = 1.0;
  while (i < t.size() && es_digito(t[i])) valor = valor * 10.0 + (t[i++] - '0');
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && es_digito(t[i])) {
      valor = valor * 10.0 + (t[i++] - '0');
      divisor *= 10.0;
    }
  }
  if (valor == 0.0) return 0.0;
  valor /= divisor;
  return negativo ? -valor : valor;
}

std::string CL002_CADENAS::subcadena(const std::string& texto, int inicio,
                                     int longitud) {
  if (texto.empty() || inicio < 1 || longitud < 1 ||
      static_cast<size_t>(inicio) > texto.size()) {
    return std::string();
  }
  return texto.substr(static_cast<size_t>(inicio) - 1,
                      static_cast<size_t>(longitud));
}

std::string CL002_CADENAS::quitar_espacios(const std::string& texto, int modo) {
  std::string_view t = hasta_nul(texto);
  switch (modo) {
    case -1:
      return std::string(recortar(t, true, false));
    case 0:
      return std::string(recortar(t, true, true));
    case 1:
      return std::string(recortar(t, false, true));
    case 2:
      return reemplazar(std::string(recortar(t, true, true)), "  ", " ");
    default:
      return texto;
  }
}

std::string CL002_CADENAS::alfanum(const std::string& texto) {
  std::string resultado;
  for (char c : hasta_nul(texto)) {
    if (es_letra(c) || es_digito(c)) resultado.push_back(c);
  }
  return resultado;
}

std::string CL002_CADENAS::justificar(const std::string& texto, int ancho,
                                      char relleno) {
  if (ancho < 1 || ancho > 999) return texto;
  std::string_view t = hasta_nul(texto);
  size_t n = static_cast<size_t>(ancho);
  if (t.size() >= n) return std::string(t.substr(t.size() - n));
  std::string resultado(n - t.size(), relleno);
  resultado.append(t.data(), t.size());
  return resultado;
}

int CL002_CADENAS::buscar_secuencia(const std::string& secuencia,
                                    const std::string& texto, int ocurrencia) {
  if (secuencia.empty() || texto.empty() || secuencia.size() > texto.size() ||
      ocurrencia == 0) {
    return 0;
  }
  int cuenta = 0;
  for (size_t p = texto.find(secuencia); p != std::string::npos;
       p = texto.find(secuencia, p + 1)) {
    ++cuenta;
    if (ocurrencia != 9999 && cuenta == ocurrencia) {
      return static_cast<int>(p + 1);
    }
  }
  return ocurrencia == 9999 ? cuenta : 0;
}

std::string CL002_CADENAS::token_c(const std::string& texto, char separador,
                                   int n) {
  if (n < 1) return std::string();
  std::string_view t = texto;
  // Position (0-based) just after the (n-1)-th separator.
  size_t desde = 0;
  for (int k = 1; k < n; ++k) {
    size_t p = siguiente_separador(t, desde, separador);
    if (p == std::string_view::npos) return std::string();
    desde = p + 1;
  }
  size_t hasta = siguiente_separador(t, desde, separador);
  if (hasta == std::string_view::npos) return std::string();
  return std::string(recortar(t.substr(desde, hasta - desde), true, true));
}

std::vector<std::string> CL002_CADENAS::campos_c(const std::string& texto,
                                                 char separador) {
  std::vector<std::string> campos;
  if (separador == '\0') return campos;
  std::string_view t = hasta_nul(texto);
  for (size_t desde = 0, p = t.find(separador); p != std::string_view::npos;
       desde = p + 1, p = t.find(separador, desde)) {
    campos.emplace_back(recortar(t.substr(desde, p - desde), true, true));
  }
  return campos;
}

std::string CL002_CADENAS::token(const std::string& texto,
                                 const std::string& separador, int n) {
  if (n < 1 || separador.empty()) return std::string();
  // The (n-1)-th and n-th occurrences, overlapping ones counted, as
  // buscar_secuencia counts them; no occurrence number stands for "all".
  size_t anterior = 0;
  size_t p = texto.find(separador);
  for (int k = 1; k < n && p != std::string::npos; ++k) {
    anterior = p;
    p = texto.find(separador, p + 1);
  }
  if (p == std::string::npos) return std::string();
  size_t inicio = n == 1 ? 0 : anterior + separador.size();
  if (inicio >= p) return std::string();
  return campo_recortado(std::string_view(texto).substr(inicio, p - inicio));
}

std::string CL002_CADENAS::reemplazar(const std::string& texto,
                                      const std::string& buscado,
                                      const std::string& reemplazo) {
  if (texto.empty() || buscado.empty() || buscado.size() > texto.size()) {
    return texto;
  }
  // When no occurrence can take in a byte of an inserted replacement, or when
  // the replacement holds the searched text (rescanning would never end),
  // one pass over the given text is the whole job.
  if (reemplazo.find(buscado) != std::string::npos ||
      !puede_formar(buscado, reemplazo)) {
    return sin_reexaminar(texto, buscado, reemplazo);
  }
  const char c = buscado[0];
  if (buscado.find_first_not_of(c) == std::string::npos &&
      reemplazo.find_first_not_of(c) == std::string::npos)
    return acortar_corridas(texto, c, buscado.size(), reemplazo.size());
  if (buscado.size() == 2 && reemplazo.size() == 2 &&
      buscado[0] != buscado[1] && reemplazo[0] == buscado[1] &&
      reemplazo[1] == buscado[0])
    return ordenar_tramos(texto, buscado[0], buscado[1]);
  return Reescritor(buscado, reemplazo).ejecutar(texto);
}

std::string CL002_CADENAS::conver_ab(const std::string& texto, int modo) {
  std::string resultado(hasta_nul(texto));
  for (char& c : resultado) {
    if (modo == 1) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return resultado;
}
