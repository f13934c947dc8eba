// Position test for nn-nn-nn: a sort code only near banking words, never a date.

const words = (list: string): string[] => list.split(/\s+/).filter(Boolean);

const datePrepositions =
  words(`on from until till by since before after am vom bis seit ab le du au depuis jusqu'au el del
desde hasta il dal op tot sinds per em até ate dnia od do den på pa fra från fran till til sedan siden`).concat([
    'fino al',
  ]);

const monthsAndDays =
  words(`january february march april may june july august september october november december jan feb mar
apr jun jul aug sep sept oct nov dec monday tuesday wednesday thursday friday saturday sunday mon tue tues wed thu thur thurs
fri sat sun januar februar märz maerz mai juni juli oktober dezember montag dienstag mittwoch donnerstag freitag samstag
sonntag janvier février fevrier mars avril juin juillet août aout septembre octobre novembre décembre decembre lundi mardi
mercredi jeudi vendredi samedi dimanche enero febrero marzo abril mayo junio julio agosto septiembre setiembre octubre
noviembre diciembre lunes martes miércoles miercoles jueves viernes sábado sabado domingo gennaio febbraio aprile maggio
giugno luglio settembre ottobre dicembre lunedì lunedi martedì martedi mercoledì mercoledi giovedì giovedi venerdì venerdi
sabato domenica januari februari maart mei augustus maandag dinsdag woensdag donderdag vrijdag zaterdag zondag janeiro
fevereiro março marco maio junho julho setembro outubro dezembro segunda terça terca quarta quinta sexta styczeń styczen
luty marzec kwiecień kwiecien maj czerwiec lipiec sierpień sierpien wrzesień wrzesien październik pazdziernik listopad
grudzień grudzien poniedziałek poniedzialek wtorek środa sroda czwartek piątek piatek sobota niedziela mai måndag mandag
tisdag tirsdag onsdag torsdag fredag lördag lordag lørdag søndag sondag söndag`);

const dateWords = monthsAndDays.concat(
  words(`date dated dates dato datum fecha data deadline due born birthday geboren geburtstag né née ne nee nacido nacida nato
nata nascido nascida urodzony urodzona född fødd født fodt today tomorrow yesterday heute morgen gestern aujourd'hui demain
hier hoy mañana manana ayer oggi domani ieri vandaag gisteren hoje amanhã amanha ontem dziś dzis jutro wczoraj idag imorgon`),
  ['i dag', 'i morgen', 'i går', 'i gar'],
);

const bankingWords =
  words(`account acct bank banking iban bic swift payee transfer wire konto kontonummer bankkonto kontonr
compte rib cuenta conto rekening rekeningnummer conta rachunek rachunku bankverbindung überweisung ueberweisung virement
transferencia bonifico overboeking transferência transferencia przelew överföring overføring overførsel`);

function wordPattern(list: readonly string[]): RegExp {
  const body = [...list]
    .sort((a, b) => b.length - a.length)
    .map((w) => w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/ /g, '\\s+'))
    .join('|');
  return new RegExp(`(?<![\\p{L}\\d])(?:${body})(?![\\p{L}\\d])`, 'iu');
}

const sortCodeWords = /(?<![\p{L}\d])(?:sort\s*code|sorting\s+code|sortcode|sort|s\/c)(?![\p{L}\d])/iu;
const eightDigits = /(?<!\d)\d{8}(?!\d)/;
const endsWithPreposition = new RegExp(`${wordPattern(datePrepositions).source}\\s*$`, 'iu');
const dateWord = wordPattern(dateWords);
const bankingWord = wordPattern(bankingWords);
const clockAfter = /^\s*(?:at\s+)?\d{1,2}[:.]\d{2}\b/i;

export function sortCodeAt(text: string, start: number, end: number): boolean {
  const lineStart = text.lastIndexOf('\n', start - 1) + 1;
  const nextBreak = text.indexOf('\n', end);
  const lineEnd = nextBreak < 0 ? text.length : nextBreak;
  const before = text.slice(Math.max(lineStart, start - 60), start);
  const after = text.slice(end, Math.min(lineEnd, end + 40));
  if (sortCodeWords.test(before)) return true;
  if (eightDigits.test(before.slice(-40)) || eightDigits.test(after)) return true;
  if (endsWithPreposition.test(before)) return false;
  if (dateWord.test(before.slice(-30)) || dateWord.test(after.slice(0, 20))) return false;
  if (clockAfter.test(after)) return false;
  return bankingWord.test(before) || bankingWord.test(after);
}
