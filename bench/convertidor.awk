# The extract-to-XML conversion written as plainly as it reads, one field at
# a time, as the reference the converter is timed and checked against:
#   awk -v nombres='ID_EMPLEADO|MOVIMIENTO|...|' -f convertidor.awk extracto
# (run with LC_ALL=C, so that lengths count bytes).
function recorta(v) {
  sub(/^[ \t\n\v\f\r]+/, "", v)
  sub(/ +$/, "", v)
  return v
}
function justifica(v) {
  if (length(v) >= 8) return substr(v, length(v) - 7)
  return substr("00000000", 1, 8 - length(v)) v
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
      if (p > 0) v = justifica(substr(v, 1, p - 1)) " " substr(v, p + 1, 150)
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
