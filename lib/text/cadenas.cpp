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

// Replaces the occurrences of a pattern in one streaming pass. Output bytes
// are kept with the matcher state reached after each of them, so that after a
// replacement the matcher can resume exactly where the text before the match
// left it; the replacement's bytes are then fed back in front of the rest of
// the input, which finds every occurrence that a rescan from the start of the
// new text would find, in the same order.
class Reemplazador {
 public:
  Reemplazador(std::string_view buscado, std::string_view reemplazo)
      : s_(buscado), r_(reemplazo), falla_(buscado.size(), 0) {
    for (size_t i = 1, k = 0; i < s_.size(); ++i) {
      while (k > 0 && s_[i] != s_[k]) k = falla_[k - 1];
      if (s_[i] == s_[k]) ++k;
      falla_[i] = k;
    }
  }

  std::string ejecutar(std::string_view texto) {
    // Rescanning inserted text is only safe when it cannot go on forever: a
    // replacement holding the pattern would be found again without end, and a
    // replacement at least as long as the pattern could keep forming new
    // occurrences, which a budget cuts off.
    bool reexaminar = r_.find(s_) == std::string_view::npos;
    bool encoge = r_.size() < s_.size();
    size_t presupuesto = 4 * texto.size() + 64;

    salida_.reserve(texto.size());
    estados_.reserve(texto.size());
    std::vector<std::string_view> pendientes;
    pendientes.push_back(texto);

    while (!pendientes.empty()) {
      std::string_view& tramo = pendientes.back();
      if (tramo.empty()) {
        pendientes.pop_back();
        continue;
      }
      char c = tramo.front();
      tramo.remove_prefix(1);
      if (!empujar(c)) continue;

      // The last s_.size() output bytes are an occurrence.
      salida_.resize(salida_.size() - s_.size());
      estados_.resize(estados_.size() - s_.size());
      if (reexaminar && !encoge && presupuesto-- == 0) reexaminar = false;
      if (reexaminar) {
        pendientes.push_back(r_);
      } else {
        salida_.append(r_.data(), r_.size());
        estados_.insert(estados_.end(), r_.size(), 0);
      }
    }
    return std::move(salida_);
  }

 private:
  // Appends one byte; true when the output now ends with the pattern.
  bool empujar(char c) {
    size_t k = estados_.empty() ? 0 : estados_.back();
    while (k > 0 && s_[k] != c) k = falla_[k - 1];
    if (s_[k] == c) ++k;
    salida_.push_back(c);
    estados_.push_back(k);
    return k == s_.size();
  }

  std::string_view s_;
  std::string_view r_;
  std::vector<size_t> falla_;
  std::string salida_;
  std::vector<size_t> estados_;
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
  return Reemplazador(buscado, reemplazo).ejecutar(texto);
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
