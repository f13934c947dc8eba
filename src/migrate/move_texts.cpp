/*
 * Picks the wording of the move's two alerts from a constant table. Each row ties one or more
 * language codes to a full set of texts; move_texts_for reduces the tag to its language part and
 * walks the rows until a code matches, with the first row as the fallback. It returns a reference
 * into the table, so the caller can keep it across repeated attempts, and there is no failure to
 * handle. A further language with a two-letter code needs a new row and no change to the lookup.
 */
#include "src/migrate/move_texts.h"

namespace orvane {
namespace {

// Slots of tags left unfilled are null: {"nl"} gives "nl", null, null. The texts are filled by
// position, in the order retry, quit, newer, older, failure title, choice title, failure message,
// choice message. All are plain strings, so two swapped texts would still compile and show up only
// in the alert. A language with more than three codes needs a larger array.
struct Row {
  const char* tags[3];
  MoveTexts texts;
};

// This computer's own wording: no sandbox permission to grant here, so the failure message
// ends at freeing space.
const Row kRows[] = {
    {{"en"},
     {"Try Again", "Quit", "The newer ones", "From before the update",
      "Orvane couldn’t move your chats", "Your chats are in two places",
      "This update moves your chats out of Orvane’s old folder. That didn’t finish, and nothing "
      "was lost: your chats are still in the old folder. Make sure this computer has free space, "
      "then try again.",
      "Orvane found chats from before this update and newer ones made since. Both are kept. "
      "Which should Orvane use now?"}},
    {{"nl"},
     {"Probeer opnieuw", "Stop", "De nieuwere", "Van vóór de update",
      "Orvane kon je chats niet verplaatsen", "Je chats staan op twee plekken",
      "Deze update verplaatst je chats uit de oude map van Orvane. Dat is niet gelukt, en er is "
      "niets verloren: je chats staan nog in de oude map. Zorg voor vrije ruimte op deze computer "
      "en probeer het opnieuw.",
      "Orvane vond chats van vóór deze update en nieuwere die sindsdien zijn gemaakt. Beide "
      "blijven bewaard. Welke wil je nu gebruiken?"}},
    {{"de"},
     {"Erneut versuchen", "Beenden", "Die neueren", "Von vor dem Update",
      "Orvane konnte deine Chats nicht verschieben", "Deine Chats liegen an zwei Orten",
      "Dieses Update verschiebt deine Chats aus dem alten Ordner von Orvane. Das hat nicht "
      "geklappt, und nichts ist verloren: Deine Chats liegen noch im alten Ordner. Sorge für "
      "freien Speicher auf diesem Computer und versuch es noch einmal.",
      "Orvane hat Chats von vor diesem Update gefunden und neuere, die seitdem entstanden sind. "
      "Beide bleiben erhalten. Welche soll Orvane jetzt verwenden?"}},
    {{"fr"},
     {"Réessayer", "Quitter", "Les plus récents", "D’avant la mise à jour",
      "Orvane n’a pas pu déplacer vos chats", "Vos chats sont à deux endroits",
      "Cette mise à jour déplace vos chats hors de l’ancien dossier de Orvane. Cela n’a pas "
      "abouti, et rien n’est perdu : vos chats sont toujours dans l’ancien dossier. Libérez de "
      "l’espace sur cet ordinateur, puis réessayez.",
      "Orvane a trouvé des chats d’avant cette mise à jour et d’autres, plus récents, créés "
      "depuis. Les deux sont conservés. Lesquels utiliser maintenant ?"}},
    {{"it"},
     {"Riprova", "Esci", "Le più recenti", "Di prima dell’aggiornamento",
      "Orvane non è riuscito a spostare le tue chat", "Le tue chat sono in due posti",
      "Questo aggiornamento sposta le tue chat fuori dalla vecchia cartella di Orvane. Non è "
      "andato a buon fine, e non si è perso nulla: le chat sono ancora nella vecchia cartella. "
      "Libera spazio su questo computer e riprova.",
      "Orvane ha trovato chat di prima di questo aggiornamento e altre più recenti create dopo. "
      "Entrambe restano salvate. Quali vuoi usare ora?"}},
    {{"es"},
     {"Reintentar", "Salir", "Los más recientes", "Los de antes", "Orvane no pudo mover tus chats",
      "Tus chats están en dos sitios",
      "Esta actualización saca tus chats de la carpeta antigua de Orvane. No se completó y no se "
      "ha perdido nada: tus chats siguen en la carpeta antigua. Libera espacio en este ordenador "
      "y vuelve a intentarlo.",
      "Orvane encontró chats de antes de esta actualización y otros más recientes creados "
      "después. Se conservan los dos. ¿Cuáles quieres usar ahora?"}},
    {{"pt"},
     {"Tentar novamente", "Sair", "Os mais recentes", "Os de antes",
      "O Orvane não conseguiu mover os seus chats", "Os seus chats estão em dois sítios",
      "Esta atualização tira os seus chats da pasta antiga do Orvane. Não terminou, e nada se "
      "perdeu: os chats continuam na pasta antiga. Liberte espaço neste computador e tente "
      "novamente.",
      "O Orvane encontrou chats de antes desta atualização e outros mais recentes criados "
      "depois. Ambos ficam guardados. Quais quer usar agora?"}},
    {{"sv"},
     {"Försök igen", "Avsluta", "De nyare", "Från före uppdateringen",
      "Orvane kunde inte flytta dina chattar", "Dina chattar finns på två ställen",
      "Den här uppdateringen flyttar dina chattar ur Orvanes gamla mapp. Det blev inte klart, och "
      "inget har gått förlorat: chattarna finns kvar i den gamla mappen. Frigör utrymme på den "
      "här datorn och försök igen.",
      "Orvane hittade chattar från före uppdateringen och nyare som skapats sedan dess. Båda "
      "sparas. Vilka vill du använda nu?"}},
    {{"da"},
     {"Prøv igen", "Afslut", "De nyere", "Fra før opdateringen",
      "Orvane kunne ikke flytte dine chats", "Dine chats ligger to steder",
      "Denne opdatering flytter dine chats ud af Orvanes gamle mappe. Det blev ikke færdigt, og "
      "intet er gået tabt: dine chats ligger stadig i den gamle mappe. Frigør plads på denne "
      "computer, og prøv igen.",
      "Orvane fandt chats fra før denne opdatering og nyere, der er lavet siden. Begge bevares. "
      "Hvilke vil du bruge nu?"}},
    {{"nb", "no", "nn"},
     {"Prøv igjen", "Avslutt", "De nyere", "Fra før oppdateringen",
      "Orvane fikk ikke flyttet chattene dine", "Chattene dine ligger to steder",
      "Denne oppdateringen flytter chattene dine ut av Orvanes gamle mappe. Det ble ikke ferdig, "
      "og ingenting er tapt: chattene ligger fortsatt i den gamle mappen. Frigjør plass på denne "
      "datamaskinen og prøv igjen.",
      "Orvane fant chatter fra før denne oppdateringen og nyere som er laget siden. Begge "
      "beholdes. Hvilke vil du bruke nå?"}},
    {{"pl"},
     {"Spróbuj ponownie", "Zakończ", "Nowsze", "Sprzed aktualizacji",
      "Orvane nie mógł przenieść Twoich czatów", "Twoje czaty są w dwóch miejscach",
      "Ta aktualizacja przenosi czaty ze starego folderu Orvane. Nie udało się tego dokończyć, ale "
      "nic nie zginęło: czaty są wciąż w starym folderze. Zwolnij miejsce na tym komputerze i "
      "spróbuj ponownie.",
      "Orvane znalazł czaty sprzed tej aktualizacji i nowsze, utworzone później. Zachowane są oba "
      "zestawy. Których chcesz teraz używać?"}},
};

}  // namespace

const MoveTexts& move_texts_for(std::string_view tag) {
  // Without a separator find_first_of gives npos, and substr(0, npos) keeps the whole tag, so "nl"
  // stays "nl". For "pt-BR" the cut is 2 and leaves "pt"; "nb_NO" leaves "nb". An empty tag leaves
  // an empty language.
  const size_t cut = tag.find_first_of("-_");
  const std::string_view language = tag.substr(0, cut);
  // Every code in the table has two letters, so an empty or three-letter language such as "deu"
  // skips the search and gets English. The comparison below is case-sensitive, so "DE" passes this
  // test, matches no row and gets English too.
  if (language.size() == 2) {
    for (const Row& row : kRows) {
      for (const char* candidate : row.tags) {
        // The null test has to come first, because comparing a string_view with a null pointer
        // would read through it. "nn-NO" is reduced to "nn", fails against "nb" and "no" and
        // matches the third code of the Norwegian row.
        if (candidate && language == candidate) return row.texts;
      }
    }
  }
  // English must stay the first row, since this fallback goes by position and not by code; another
  // row at the top would change the language shown for every unknown tag.
  return kRows[0].texts;
}

}  // namespace orvane
