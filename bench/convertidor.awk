# The extract-to-XML conversion written as plainly as it reads, one field at
# a time, as the reference the converter is timed and checked against on
# valid UTF-8 without characters to replace (it does not read ISO-8859-15
# records, NUL bytes or a byte-order mark as the converter does):
#   awk -v nombres='ID_EMPLEADO|MOVIMIENTO|...|' -f convertidor.awk extracto
# (run with LC_ALL=C, so that lengths count bytes).
function recorta(v) {
  sub(/^[ \t\n\v\f\r]+/, "", v)
  sub(/ +$/, "", v)
  return v
}
# A byte that continues a UTF-8 character, and one that begins a longer one.
function continua(b) { return b ~ /^[\200-\277]$/ }
function empieza(b) { return b ~ /^[\300-\377]$/ }
# Right-justified to 8 bytes with '0'; the bytes of a character whose start
# the cut leaves out are padded too.
function justifica(v,   j, i) {
  if (length(v) < 8) return substr("00000000", 1, 8 - length(v)) v
  j = substr(v, length(v) - 7)
  for (i = 1; i <= 3 && continua(substr(j, i, 1)); i++) {}
  return substr("000", 1, i - 1) substr(j, i)
}
# The first 150 bytes, less a character that the cut would split.
function corta(d,   j, b) {
  if (length(d) <= 150 || !continua(substr(d, 151, 1))) return substr(d, 1, 150)
  for (j = 150; j > 147; j--) {
    b = substr(d, j, 1)
    if (empieza(b)) return substr(d, 1, j - 1)
    if (!continua(b)) break
  }
  return substr(d, 1, 150)
}
function escapa(v, atributo) {
  gsub(/&/, "\\&amp;", v)
  gsub(/</, "\\&lt;", v)
  gsub(/>/, "\\&gt;", v)
  if (atributo) gsub(/'/, "\\&apos;", v)
  return v
}
BEGIN {
  FS = "|"
  split(nombres, nombre, "|")
  print "<?xml version='1.0' encoding='UTF-8'?>"
  print "<contenido>"
  print "<usuario> USUARIO </usuario>"
  print "<password> PASSWORD </password>"
  print "<empresa numero='000'>"
}
NF - 1 >= 123 {
  linea = "<empleado id='" escapa(justifica(recorta($1)), 1) "' movimiento='" escapa(recorta($2), 1) "'>"
  for (i = 3; i <= 123; i++) {
    v = recorta($i)
    if (v == "") continue
    n = nombre[i]
    if (n == "AREA" || n == "DEPTO" || n == "SUBDEPTO" || n == "PUESTO") {
      p = index(v, " ")
      if (p > 0) v = justifica(substr(v, 1, p - 1)) " " corta(substr(v, p + 1))
    }
    if (substr(n, 1, 4) == "TMB_") v = justifica(v)
    linea = linea "<campo id='" n "'> " escapa(v, 0) " </campo>"
  }
  print linea "</empleado>"
}
END {
  print "</empresa>"
  print "</contenido>"
}
