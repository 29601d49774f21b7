# Writes an employee extract of `n` records (awk -v n=400000 -f extracto.awk):
# one line per employee, 123 fields each ended by '|', filled the way a
# payroll extract is: names, RFC, CURP, social security number, dates,
# amounts, codes with descriptions, and many empty optional fields.
function elige(lista,   partes, k) {
  k = split(lista, partes, ",")
  return partes[int(rand() * k) + 1]
}
function digitos(n,   s) {
  s = ""
  while (n-- > 0) s = s int(rand() * 10)
  return s
}
function letras(n,   s) {
  s = ""
  while (n-- > 0) s = s substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", int(rand() * 26) + 1, 1)
  return s
}
function fecha(desde, hasta) {
  return sprintf("%02d/%02d/%04d", int(rand() * 28) + 1, int(rand() * 12) + 1,
                 desde + int(rand() * (hasta - desde + 1)))
}
function importe(max) {
  return sprintf("%.2f", rand() * max)
}
function quizas(p, valor) {
  return rand() < p ? valor : ""
}
BEGIN {
  srand(20240601)
  paternos = "HERNANDEZ,GARCIA,MARTINEZ,LOPEZ,GONZALEZ,PEREZ,RODRIGUEZ,SANCHEZ,RAMIREZ,CRUZ,FLORES,GOMEZ,MORALES,VAZQUEZ,JIMENEZ,REYES,DIAZ,TORRES,GUTIERREZ,RUIZ,MENDOZA,AGUILAR,ORTIZ,MORENO,CASTILLO,ROMERO,ALVAREZ,MENDEZ,CHAVEZ,RIVERA,NUÑEZ,GÓMEZ"
  nombres = "JUAN,MARIA,JOSE,GUADALUPE,FRANCISCO,JUANA,ANTONIO,MARGARITA,JESUS,VERONICA,MIGUEL ANGEL,LETICIA,PEDRO,ROSA MARIA,ALEJANDRO,PATRICIA,MANUEL,ELIZABETH,RICARDO,ALEJANDRA,JOSÉ LUIS,SOFÍA"
  areas = "01 DIRECCION GENERAL,02 ADMINISTRACION Y FINANZAS,03 OPERACIONES,04 COMERCIAL,05 RECURSOS HUMANOS,06 TECNOLOGIAS DE INFORMACION"
  deptos = "101 CONTABILIDAD GENERAL,102 TESORERIA,201 NOMINAS,202 RECLUTAMIENTO Y SELECCION,301 PRODUCCION,302 MANTENIMIENTO,401 VENTAS NACIONALES,402 MERCADOTECNIA"
  subdeptos = "1010 CUENTAS POR PAGAR,1020 CUENTAS POR COBRAR,2010 CALCULO DE NOMINA,3010 LINEA 1,3020 LINEA 2,4010 ZONA CENTRO,4020 ZONA NORTE"
  puestos = "1001 AUXILIAR ADMINISTRATIVO,1002 ANALISTA DE NOMINAS,1003 JEFE DE DEPARTAMENTO,1004 GERENTE DE AREA,1005 OPERADOR DE PRODUCCION,1006 EJECUTIVO DE VENTAS,1007 TECNICO DE MANTENIMIENTO"
  colonias = "CENTRO,DEL VALLE,NARVARTE,ROMA NORTE,LINDAVISTA,SANTA MARIA LA RIBERA,JARDINES DEL BOSQUE,LAS AGUILAS"
  ciudades = "CIUDAD DE MEXICO,GUADALAJARA,MONTERREY,PUEBLA,QUERETARO,LEON,TOLUCA,MERIDA"
  calles = "AV. INSURGENTES SUR,CALLE HIDALGO,AV. REFORMA,CALLE MORELOS,AV. JUAREZ,CALLE 5 DE MAYO,AV. UNIVERSIDAD"
  for (e = 1; e <= n; e++) {
    pat = elige(paternos); mat = elige(paternos); nom = elige(nombres)
    sexo = elige("H,M")
    nac = sprintf("%02d%02d%02d", 60 + int(rand() * 40), int(rand() * 12) + 1, int(rand() * 28) + 1)
    rfc = letras(4) nac letras(2) digitos(1)
    curp = letras(4) nac sexo letras(5) digitos(2)
    baja = rand() < 0.08
    f[1] = e
    f[2] = elige("A,M,M,M,B")
    f[3] = pat; f[4] = mat; f[5] = nom; f[6] = sexo
    f[7] = rfc; f[8] = curp; f[9] = digitos(11)
    f[10] = fecha(1990, 2023)
    f[11] = baja ? "S" : "N"
    f[12] = baja ? fecha(2020, 2024) : ""
    f[13] = baja ? elige("RENUNCIA VOLUNTARIA,TERMINO DE CONTRATO,JUBILACION") : ""
    f[14] = elige("BASE,BASE,CONFIANZA,EVENTUAL")
    f[15] = f[14] == "EVENTUAL" ? fecha(2024, 2025) : ""
    f[16] = elige(areas); f[17] = elige(deptos); f[18] = quizas(0.7, elige(subdeptos)); f[19] = elige(puestos)
    f[20] = digitos(5); f[21] = elige("A1,A2,B1,B2,C1"); f[22] = elige("L-V,L-S"); f[23] = elige("MATUTINO,VESPERTINO,NOCTURNO,MIXTO")
    f[24] = importe(60000); f[25] = fecha(2022, 2024); f[26] = quizas(0.3, importe(55000))
    for (i = 27; i <= 36; i += 2) { f[i] = quizas(0.15, importe(5000)); f[i + 1] = f[i] == "" ? "" : fecha(2022, 2024) }
    f[37] = elige("TRANSFERENCIA,TRANSFERENCIA,CHEQUE"); f[38] = elige("002,012,014,021,072")
    f[39] = f[37] == "CHEQUE" ? "" : digitos(18); f[40] = elige("A,B,C"); f[41] = quizas(0.2, digitos(8)); f[42] = elige("S,N")
    f[43] = elige(calles) " " int(rand() * 3000) (rand() < 0.3 ? " INT " int(rand() * 20) : "")
    f[44] = elige(colonias); f[45] = elige(ciudades); f[46] = f[45]; f[47] = digitos(5)
    f[48] = quizas(0.5, "55 " digitos(4) " " digitos(4)); f[49] = quizas(0.5, tolower(nom) "." tolower(pat) "@empresa.com.mx")
    gsub(/ /, "", f[49])
    f[50] = quizas(0.3, tolower(rfc)); f[51] = f[50] == "" ? "" : letras(4) digitos(4); f[52] = f[50] == "" ? "" : elige("100,110,111"); f[53] = ""
    for (i = 54; i <= 83; i++) f[i] = quizas(0.08, importe(9000))
    for (i = 84; i <= 103; i++) f[i] = quizas(0.2, int(rand() * 31))
    for (i = 104; i <= 113; i++) f[i] = quizas(0.05, fecha(2023, 2024))
    for (i = 114; i <= 123; i++) f[i] = quizas(0.2, int(rand() * 100000))
    linea = ""
    for (i = 1; i <= 123; i++) linea = linea f[i] "|"
    print linea
  }
}
