// A TrueType file read as libharu will read it, with every offset and count
// checked against the file before it is followed.
#include "nomina/pdf/internal/truetype.h"

#include <cstdint>
#include <vector>

namespace nomina::detail {
namespace {

// A table of the file, or the empty view when the file lacks it.
class Lector {
 public:
  explicit Lector(std::string_view d) : d_(d) {}
  // Tests that n bytes from p lie inside. Since p <= size is tested first, the subtraction cannot
  // wrap, and p + n is never formed, so a huge offset cannot overflow its way past the test.
  bool cabe(std::uint64_t p, std::uint64_t n) const {
    return p <= d_.size() && n <= d_.size() - p;
  }
  // Big-endian values; the caller has checked that they lie inside.
  std::uint32_t u16(std::size_t p) const {
    return (byte(p) << 8) | byte(p + 1);
  }
  // The cast through int16_t turns the top bit into a sign: 0xFFFF reads as -1, and a negative
  // contour count is what marks a composite glyph.
  std::int32_t s16(std::size_t p) const {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(p)));
  }
  std::uint32_t u32(std::size_t p) const { return (u16(p) << 16) | u16(p + 2); }
  std::uint32_t byte(std::size_t p) const {
    return static_cast<unsigned char>(d_[p]);
  }
  std::string_view sub(std::size_t p, std::size_t n) const {
    return d_.substr(p, n);
  }
  std::size_t size() const { return d_.size(); }

 private:
  std::string_view d_;
};

// Views into the caller's buffer, valid only as long as it is. A table the directory does not list
// stays an empty view.
struct Tablas {
  std::string_view head, hhea, maxp, hmtx, loca, glyf, cmap, name, post, os2;
};

// Success means only that the listed tables lie inside the file; whether the needed ones are
// present is left to the size checks in truetype_valida. When a tag appears twice, the later entry
// wins.
bool leer_directorio(const Lector& f, Tablas* t) {
  if (!f.cabe(0, 12)) return false;
  const std::uint32_t version = f.u32(0);
  if (version != 0x00010000u && version != 0x74727565u) return false;  // 'true'
  const std::uint32_t n = f.u16(4);
  if (n == 0 || !f.cabe(12, 16u * n)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t r = 12 + 16 * i;
    const std::uint32_t inicio = f.u32(r + 8), largo = f.u32(r + 12);
    // Applies to tables of unknown tag too, so one bad entry rejects the whole font.
    if (!f.cabe(inicio, largo)) return false;
    const std::string_view etiqueta = f.sub(r, 4);
    const std::string_view datos = f.sub(inicio, largo);
    const std::pair<const char*, std::string_view*> conocidas[] = {
        {"head", &t->head}, {"hhea", &t->hhea}, {"maxp", &t->maxp},
        {"hmtx", &t->hmtx}, {"loca", &t->loca}, {"glyf", &t->glyf},
        {"cmap", &t->cmap}, {"name", &t->name}, {"post", &t->post},
        {"OS/2", &t->os2}};
    for (const auto& [nombre, tabla] : conocidas)
      if (etiqueta == nombre) *tabla = datos;
  }
  return true;
}

// The outline of a simple glyph: contour ends, instructions, flags and
// coordinates, all inside the glyph's bytes.
bool glifo_simple(const Lector& g, std::int32_t contornos) {
  std::size_t p = 10;
  // The 2 extra bytes are the instruction length after the contour ends, so the u16 read that
  // follows the loop is covered as well.
  if (!g.cabe(p, 2u * contornos + 2)) return false;
  std::int64_t anterior = -1;
  for (std::int32_t i = 0; i < contornos; ++i, p += 2) {
    const std::int64_t fin = g.u16(p);
    // Each end is the index of a contour's last point, so ends must rise strictly. Starting from
    // -1 lets the first contour end at point 0; ends 3 and 7 give 8 points, and no contours give
    // 0.
    if (fin <= anterior) return false;
    anterior = fin;
  }
  const std::int64_t puntos = anterior + 1;
  const std::uint32_t instrucciones = g.u16(p);
  p += 2;
  if (!g.cabe(p, instrucciones)) return false;
  p += instrucciones;
  std::uint64_t bytes_x = 0, bytes_y = 0;
  for (std::int64_t leidos = 0; leidos < puntos;) {
    if (!g.cabe(p, 1)) return false;
    const std::uint32_t bandera = g.byte(p++);
    std::int64_t veces = 1;
    if (bandera & 0x08) {
      if (!g.cabe(p, 1)) return false;
      veces += g.byte(p++);
    }
    if (leidos + veces > puntos) return false;
    leidos += veces;
    // A short coordinate takes one byte; otherwise the second bit means it takes none, and without
    // that bit it takes two. Flag 0x0A with repeat byte 3 covers 4 points: 4 bytes of x and 8 of
    // y.
    const int x = (bandera & 0x02) ? 1 : (bandera & 0x10) ? 0 : 2;
    const int y = (bandera & 0x04) ? 1 : (bandera & 0x20) ? 0 : 2;
    bytes_x += static_cast<std::uint64_t>(x * veces);
    bytes_y += static_cast<std::uint64_t>(y * veces);
  }
  return g.cabe(p, bytes_x + bytes_y);
}

// The components of a composite glyph, each naming a glyph that exists.
bool glifo_compuesto(const Lector& g, std::uint32_t glifos,
                     std::vector<std::uint32_t>* componentes) {
  std::size_t p = 10;
  bool instrucciones = false;
  for (;;) {
    // Each turn consumes at least 6 bytes, so the loop ends even when the continuation bit stays
    // set.
    if (!g.cabe(p, 4)) return false;
    const std::uint32_t banderas = g.u16(p), glifo = g.u16(p + 2);
    // hay_ciclo indexes its vectors with these numbers unchecked and relies on this test.
    if (glifo >= glifos) return false;
    componentes->push_back(glifo);
    // Two arguments follow, as words or as bytes, then an optional scale of 2, 4 or 8 bytes. Flags
    // 0x0009 therefore advance p by 8 and then by 2.
    p += 4 + ((banderas & 0x0001) ? 4 : 2);
    if (banderas & 0x0008) {
      p += 2;
    } else if (banderas & 0x0040) {
      p += 4;
    } else if (banderas & 0x0080) {
      p += 8;
    }
    if (!g.cabe(p, 0)) return false;
    instrucciones = instrucciones || (banderas & 0x0100);
    if (!(banderas & 0x0020)) break;
  }
  if (!instrucciones) return true;
  if (!g.cabe(p, 2)) return false;
  return g.cabe(p + 2, g.u16(p));
}

// Whether some composite glyph reaches itself through its components.
bool hay_ciclo(const std::vector<std::vector<std::uint32_t>>& componentes) {
  // 0 not seen, 1 on the current path, 2 done.
  std::vector<unsigned char> estado(componentes.size(), 0);
  // An explicit stack of glyph and next component replaces recursion, so deep nesting in the file
  // cannot exhaust the call stack.
  std::vector<std::pair<std::uint32_t, std::size_t>> pila;
  for (std::uint32_t raiz = 0; raiz < componentes.size(); ++raiz) {
    if (estado[raiz] != 0) continue;
    pila.push_back({raiz, 0});
    estado[raiz] = 1;
    while (!pila.empty()) {
      auto& [glifo, siguiente] = pila.back();
      if (siguiente == componentes[glifo].size()) {
        estado[glifo] = 2;
        pila.pop_back();
        continue;
      }
      // The position advances before the push, because push_back may reallocate and leave both
      // references dangling.
      const std::uint32_t hijo = componentes[glifo][siguiente++];
      // Only a glyph still on the path closes a cycle; one in state 2, such as an accent shared by
      // many letters, is skipped, so each glyph is walked once.
      if (estado[hijo] == 1) return true;
      if (estado[hijo] == 0) {
        estado[hijo] = 1;
        pila.push_back({hijo, 0});
      }
    }
  }
  return false;
}

// The first Unicode subtable of format 4 decides the result; subtables of other platforms or
// formats are passed over.
bool cmap_valida(const Lector& c) {
  if (!c.cabe(0, 4)) return false;
  const std::uint32_t n = c.u16(2);
  if (!c.cabe(4, 8u * n)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::size_t r = 4 + 8 * i;
    const std::uint32_t plataforma = c.u16(r), codificacion = c.u16(r + 2);
    if (!(plataforma == 3 && codificacion == 1) && plataforma != 0) continue;
    const std::uint32_t inicio = c.u32(r + 4);
    if (!c.cabe(inicio, 14) || c.u16(inicio) != 4) continue;
    const std::uint32_t largo = c.u16(inicio + 2);
    const std::uint32_t segmentos = c.u16(inicio + 6) / 2;
    if (segmentos == 0 || c.u16(inicio + 6) % 2 != 0) return false;
    // The fixed fields take 16 bytes and each segment adds 8 across four arrays: a doubled count
    // of 4 means 2 segments and at least 32 bytes.
    return largo >= 16 + 8 * segmentos && c.cabe(inicio, largo);
  }
  return false;
}

bool nombres_validos(const Lector& n) {
  if (!n.cabe(0, 6)) return false;
  const std::uint32_t cuenta = n.u16(2), almacen = n.u16(4);
  if (!n.cabe(6, 12u * cuenta)) return false;
  for (std::uint32_t i = 0; i < cuenta; ++i) {
    const std::size_t r = 6 + 12 * i;
    // String offsets count from the storage area: storage at 30, offset 10 and length 8 need bytes
    // 40 to 47.
    if (!n.cabe(std::uint64_t{almacen} + n.u16(r + 10), n.u16(r + 8)))
      return false;
  }
  return true;
}

}  // namespace

bool truetype_valida(std::string_view fuente) {
  const Lector f(fuente);
  Tablas t;
  if (!leer_directorio(f, &t)) return false;
  const Lector head(t.head), hhea(t.hhea), maxp(t.maxp), loca(t.loca);
  if (!head.cabe(0, 54) || head.u32(12) != 0x5F0F3CF5u) return false;
  const std::uint32_t unidades = head.u16(18), formato = head.u16(50);
  if (unidades < 16 || unidades > 16384 || formato > 1) return false;
  if (!maxp.cabe(0, 6) || !hhea.cabe(0, 36)) return false;
  const std::uint32_t glifos = maxp.u16(4), metricas = hhea.u16(34);
  if (glifos == 0 || metricas == 0 || metricas > glifos) return false;
  // The first `metricas` glyphs take 4 bytes each and the rest 2. The earlier metricas <= glifos
  // test keeps this subtraction from wrapping.
  if (t.hmtx.size() < 4u * metricas + 2u * (glifos - metricas)) return false;
  if (!cmap_valida(Lector(t.cmap)) || !nombres_validos(Lector(t.name)) ||
      t.post.size() < 32 || t.os2.size() < 68)
    return false;

  // Every glyph, where loca puts it.
  const std::size_t ancho = formato == 0 ? 2 : 4;
  // One entry more than there are glyphs, since each glyph ends where the next begins.
  if (!loca.cabe(0, ancho * (std::uint64_t{glifos} + 1))) return false;
  auto desplazamiento = [&](std::uint32_t i) -> std::uint64_t {
    // The short format stores offsets halved: 50 means byte 100.
    return formato == 0 ? 2u * loca.u16(2 * i) : loca.u32(4 * i);
  };
  const Lector glyf(t.glyf);
  std::vector<std::vector<std::uint32_t>> componentes(glifos);
  for (std::uint32_t i = 0; i < glifos; ++i) {
    const std::uint64_t desde = desplazamiento(i),
                        hasta = desplazamiento(i + 1);
    if (hasta < desde || !glyf.cabe(desde, hasta - desde)) return false;
    if (hasta == desde) continue;  // a glyph without outline
    const Lector g(t.glyf.substr(desde, hasta - desde));
    if (!g.cabe(0, 10)) return false;
    const std::int32_t contornos = g.s16(0);
    const bool bien = contornos >= 0
                          ? glifo_simple(g, contornos)
                          : glifo_compuesto(g, glifos, &componentes[i]);
    if (!bien) return false;
  }
  // Runs last because it needs the components of every glyph, already range-checked.
  return !hay_ciclo(componentes);
}

}  // namespace nomina::detail
