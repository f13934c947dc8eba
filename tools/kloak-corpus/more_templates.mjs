// Further tuning templates of the other personal values, in more shapes than the first ones:
// dates of birth with every day and years in words after labels and birth words a few words
// before the date, phones dialled with 00, "(0)" or a slash with blanks, and streets with no type
// word in sentences that go on after the town. Tuning only; the held-out part has its own.
// Slots: {DOB}/{DOBW} dates of birth, {PHONE_MORE} a phone, {ADDR2} an address.
export const MORE_TUNING = {
  phone: {
    en: ['Best to ring me on {PHONE_MORE} after ⟦six⟧.'],
    de: ['Am besten ruft ihr mich unter {PHONE_MORE} an, ab ⟦Montag⟧.'],
    fr: ['Le plus simple : appelle-moi au {PHONE_MORE} après ⟦midi⟧.'],
    it: ['Puoi chiamarmi allo {PHONE_MORE} da ⟦lunedì⟧.'],
    es: ['Puedes llamarme al {PHONE_MORE} desde el ⟦lunes⟧.'],
    pt: ['Liga-me de preferência para o {PHONE_MORE} depois das ⟦seis⟧.'],
    nl: ['Bel me gerust op {PHONE_MORE} na ⟦zessen⟧.'],
    sv: ['Ring mig gärna på {PHONE_MORE} efter ⟦lunch⟧.'],
    da: ['Ring gerne til mig på {PHONE_MORE} efter ⟦frokost⟧.'],
    nb: ['Ring meg gjerne på {PHONE_MORE} etter ⟦lunsj⟧.'],
    pl: ['Najlepiej dzwoń pod {PHONE_MORE} po ⟦południu⟧.'],
  },
  birthDate: {
    en: [
      'Date of birth: {DOBW}',
      'She was born in Leeds on {DOBW}, a week early.',
      'Our son came into the world on {DOBW}.',
      'DOB {DOBW} · blood group ⟦A⟧',
    ],
    de: [
      'Geburtsdatum: {DOBW}',
      'Meine Tochter ist am {DOBW} in Graz geboren.',
      'Geb. am {DOBW} in Köln',
      'Er kam am {DOBW} zur Welt.',
    ],
    fr: ['Date de naissance : {DOBW}', 'Je suis née à Lyon le {DOBW}.', 'Notre fils est venu au monde le {DOBW}.'],
    it: ['Data di nascita: {DOBW}', 'Sono nata a Bari il {DOBW}.', 'Mio figlio è nato il {DOBW} a Torino.'],
    es: ['Fecha de nacimiento: {DOBW}', 'Nací en Sevilla el {DOBW}.', 'Mi hija nació el {DOBW} en Valencia.'],
    pt: ['Data de nascimento: {DOBW}', 'Nasci no Porto a {DOBW}.', 'O meu filho nasceu no dia {DOBW}.'],
    nl: ['Geboortedatum: {DOBW}', 'Ik ben op {DOBW} in Utrecht geboren.', 'Mijn dochter werd geboren op {DOBW}.'],
    sv: ['Födelsedatum: {DOBW}', 'Jag föddes i Lund den {DOBW}.', 'Min dotter är född den {DOBW}.'],
    da: ['Fødselsdato: {DOBW}', 'Jeg er født i Odense den {DOBW}.', 'Min søn blev født den {DOBW}.'],
    nb: ['Fødselsdato: {DOBW}', 'Jeg ble født i Bergen {DOBW}.', 'Datteren min er født {DOBW}.'],
    pl: ['Data urodzenia: {DOBW}', 'Urodziłam się w Gdańsku {DOBW}.', 'Mój syn urodził się dnia {DOBW}.'],
  },
  address: {
    de: ['Wir wohnen seit ⟦Mai⟧ {ADDR2}.', 'Schick es bitte an {ADDR2}, danke!'],
    es: ['Ens hem mudat a {ADDR2} aquest ⟦estiu⟧.', 'Envíalo a {ADDR2}, por favor.'],
    nl: ['We zijn verhuisd naar {ADDR2} vorige ⟦maand⟧.', 'Stuur het naar {ADDR2}.'],
    sv: ['Vi har flyttat till {ADDR2} i ⟦april⟧.', 'Skicka paketet till {ADDR2}.'],
    da: ['Vi er flyttet til {ADDR2} i ⟦sommer⟧.', 'Send pakken til {ADDR2}.'],
    nb: ['Vi har flyttet til {ADDR2} i ⟦høst⟧.', 'Send pakken til {ADDR2}.'],
  },
  // Capitalised ordinary words at a sentence start, holidays of several words read with their
  // neighbours, a role's department on a signature line, nouns in the plural.
  ordinaryWords: {
    en: ['Best,\n{NAME}\nHead of ⟦Customer Success⟧\n\nSee you on ⟦Good Friday⟧.'],
    de: ['⟦Rosen⟧ schneiden wir im Herbst, sagt {NAME}.', 'Im Garten blühen die ⟦Tannen⟧ nicht, aber die ⟦Rosen⟧.'],
    fr: [
      'Fermé le ⟦Mardi Gras⟧. Ma ⟦Twingo⟧ démarre mal, écrit {NAME}.',
      'Merci ! ⟦Joie⟧ et ⟦Bonheur⟧ à toute la famille, écrit {NAME}.',
      '⟦Clémence⟧ est une vertu rare, dit {NAME}.',
    ],
    it: [
      '⟦Giovedì alle 10⟧ ci vediamo con {NAME}.',
      'Chiuso a ⟦Ferragosto⟧; ⟦Speranza⟧ e ⟦Luce⟧ per tutti.',
      'Grazie! ⟦Gioia⟧ e ⟦Pace⟧ a tutti, scrive {NAME}.',
    ],
    es: ['Gracias. ⟦Esperanza⟧ y ⟦Luz⟧ para todos, dice {NAME}.'],
    pt: [
      'O meu ⟦Fiat⟧ fica na garagem até ao ⟦Dia de Todos os Santos⟧.',
      'Na ⟦Quarta-feira de Cinzas⟧ a loja abre tarde, diz {NAME}.',
      'Obrigado! ⟦Paz⟧ e ⟦Alegria⟧ para todos, diz {NAME}.',
    ],
    sv: ['⟦Första maj⟧ är kontoret stängt, skriver {NAME}.', 'Tack! ⟦Frid⟧ och ⟦Glädje⟧ till alla.'],
    pl: ['⟦Data⟧ tysiąc dwieście, a {NAME} płaci.', '⟦Nowa⟧ umowa jest gotowa, pisze {NAME}.'],
  },
  publicWorks: {
    en: ['On the radio an interview with ⟦David Attenborough⟧, says {NAME}.'],
    fr: ['Ce soir on écoute ⟦Stromae⟧ et on relit ⟦Colette⟧.'],
    pt: ['Esta semana ouço ⟦Mariza⟧ e ⟦Salvador Sobral⟧.'],
    sv: [
      'I helgen lyssnar jag på ⟦Robyn⟧ och ⟦Avicii⟧ och läser ⟦Fröken Julie⟧.',
      'Vi läser dikter av ⟦Edith Södergran⟧ och ⟦Gunnar Ekelöf⟧.',
    ],
  },
};

// Further tuning templates of French and Nordic letters, diaries, recipes and talk of books, films
// and songs: ordinary words capitalised at a line's opening (after a colon, a bullet, a quote), in
// title-case headings, holidays and good wishes, one-word films and songs in quotes, canon works
// read in parts and their makers. Drawn from streams of their own, also as one long text per
// language in which each shape stands many times.
export const FRENCH_NORDIC_TUNING = {
  ordinaryWords: {
    fr: [
      'Journal, lundi : Pluie. Mardi : ⟦Soleil⟧. Mercredi : {NAME} passe nous voir.',
      'Liste de courses :\n• Lait\n• ⟦Aneth⟧\n• Œufs\n{NAME} fait les courses samedi.',
      'Bonne Année ! ⟦Meilleurs Vœux⟧ de toute la famille, {NAME}.',
      'Ce soir on regarde ⟦Netflix le Dimanche de Pâques⟧, écrit {NAME}.',
      '⟦Espoir⟧ et ⟦Lumière⟧ pour la nouvelle année, écrit {NAME}.',
      'Ma ⟦Citroën⟧ reste au garage jusqu’à la ⟦Toussaint⟧ ; on se parle sur ⟦Zoom⟧, écrit {NAME}.',
      'Ma ⟦Renault Zoé⟧ est au garage jusqu’à l’⟦Assomption⟧ ; ⟦Une Marianne⟧ sur chaque timbre, écrit {NAME}.',
      'Mardi gras, ⟦Mercredi des Cendres⟧ puis ⟦Carême⟧, écrit {NAME}.',
    ],
    sv: [
      'Dagbok, måndag: Regn. Tisdag: ⟦Sol⟧. Onsdag: {NAME} kom på besök.',
      'Midsommar firar vi hos {NAME} i ⟦Dalarna⟧. ⟦Till Jul⟧ åker vi till Göteborg.',
      '⟦Glad Midsommar⟧! ⟦Trevlig Helg⟧ önskar {NAME}.',
      'Gott Nytt År! ⟦Varma Hälsningar⟧ från {NAME}.',
      '⟦Anteckningar Från Trädgården⟧\nTulpanerna har kommit upp; {NAME} klippte häcken.',
      'Min ⟦Tesla⟧ laddas till ⟦Kristi himmelsfärd⟧, skriver {NAME}.',
      '⟦Stjärna⟧ och ⟦Sol⟧, säger barnen om granen, skriver {NAME}.',
      'Min ⟦Volvo⟧ står på verkstaden till ⟦Valborg⟧; mötet blir på ⟦Microsoft Teams⟧, skriver {NAME}.',
    ],
    da: [
      'Opskrift fra {NAME}:\n- ⟦Mel⟧: fem deciliter\n- Smør: hundrede gram\n- Sukker: en knivspids',
      'Dagbog, mandag: Regn. ⟦Tirsdag⟧: ⟦Sol⟧. Onsdag: {NAME} kom forbi.',
    ],
    nb: [
      'Oppskrift fra {NAME}:\n- ⟦Mel⟧: fem desiliter\n- Smør: hundre gram\n- Sukker: en klype',
      '⟦God Helg⟧ og ⟦God Sommer⟧ fra {NAME}.',
    ],
  },
  publicWorks: {
    fr: [
      'Nous lisons « Le Petit Prince » d’⟦Antoine de Saint-Exupéry⟧ et regardons un tableau de ⟦Claude Monet⟧, écrit {NAME}.',
      'Film préféré : « ⟦Léon⟧ ». {NAME} l’a choisi.',
      'Nous regardons un tableau de ⟦Pierre-Auguste Renoir⟧, dit {NAME}.',
      'On écoute « ⟦Céline⟧ » et « ⟦Jacques⟧ » en boucle, écrit {NAME}.',
      'Nous regardons les tableaux de ⟦Jeanne Vivier⟧, écrit {NAME}.',
      'À lire : « Chanson douce » de ⟦Leïla Slimani⟧, écrit {NAME}.',
      'On a vu « ⟦Lucy⟧ » puis « ⟦Nikita⟧ » au cinéma, écrit {NAME}.',
      'Soirée film : « ⟦Bienvenue⟧ chez les Ch’tis ». {NAME} apporte le pop-corn.',
      'Nous lisons Voyage au bout de la nuit de ⟦Louis-Ferdinand Céline⟧ et on écoute ⟦Dalida⟧ et ⟦Claude François⟧, écrit {NAME}.',
    ],
    sv: [
      'Barnen läser "⟦Emil i Lönneberga⟧" och "⟦Mio, min Mio⟧" med {NAME}.',
      'Min syster lånade mig "⟦Gösta Berlings saga⟧".\n\nKram,\n{NAME}',
      'Vi såg "⟦Ronja⟧" och sedan "⟦Mio⟧" på bio, skriver {NAME}.',
      'Vi lyssnar på ”⟦Astrid⟧” och ”⟦Sven⟧” hela kvällen, skriver {NAME}.',
      'Vi tittar på tavlor av ⟦Lena Cronqvist⟧, skriver {NAME}.',
      'Boktips: "⟦En man som heter Ove⟧" av ⟦Fredrik Backman⟧. {NAME} grät.',
      'I kväll lyssnar jag på Visa vid vindens ängar av ⟦Mats Paulson⟧, skriver {NAME}.',
      'Vi läser Hemsöborna av ⟦August Strindberg⟧ och tittar på tavlor av ⟦Prins Eugen⟧, skriver {NAME}.',
      'I helgen lyssnar jag på ⟦Kent⟧ och ⟦Lars Winnerbäck⟧, skriver {NAME}.',
    ],
    da: [
      'Ugens film: "⟦Ida⟧". Vi så den med {NAME}.',
      'I aften læser vi ⟦Kejserens nye klæder⟧ med {NAME}.',
      'Vi ser malerier af ⟦Anna Syberg⟧ med {NAME}.',
    ],
    nb: ['Vi så *⟦Elling⟧* i går, skriver {NAME}.', 'I kveld leser vi ⟦Kardemomme by⟧ med {NAME}.'],
  },
};

// Further tuning templates of German and Dutch letters, garden notes, diaries and talk of books:
// nouns and their plurals opening a sentence (trees and flowers that are also given names),
// the speaker after a quote and its verb, thanks before a list, holidays and canon works. Drawn
// from streams of their own, also as one long text per language.
export const GERMAN_DUTCH_TUNING = {
  ordinaryWords: {
    de: [
      '„Die ⟦Linden⟧ blühen schon“, schreibt {NAME}.',
      'Gartentagebuch, Montag: ⟦Erlen⟧ geschnitten. Dienstag: ⟦Tulpen⟧ gesetzt. Mittwoch: {NAME} hilft.',
      'Unter den ⟦Birken⟧ liegt noch Schnee, sagt {NAME}.',
      'Danke {GIVEN}, {NAME} und {GIVEN} für die Hilfe beim Umzug.',
      '⟦Frohe Weihnachten⟧ und ⟦Guten Rutsch⟧ wünscht {NAME}.',
      'Hohe ⟦Tannen⟧ und alte ⟦Eichen⟧ säumen den Weg, erzählt {NAME}.',
      'Die ⟦Lilien⟧ im Beet hat {NAME} gepflanzt.',
      'Einkaufsliste:\n- Milch\n- ⟦Nelken⟧\n- Brot\n{NAME} kauft am Samstag ein.',
    ],
    nl: [
      '"De ⟦linden⟧ bloeien al", schrijft {NAME}.',
      'Bedankt {GIVEN}, {NAME} en {GIVEN} voor de hulp bij de verhuizing.',
      'Dagboek, maandag: Regen. Dinsdag: ⟦Zon⟧. Woensdag: {NAME} komt langs.',
      '⟦Prettige Feestdagen⟧ en een ⟦Gelukkig Nieuwjaar⟧ van {NAME}.',
      'Onder de berken ligt nog sneeuw, zegt {NAME}.',
      'Mijn ⟦Opel⟧ staat tot ⟦Hemelvaartsdag⟧ in de garage, schrijft {NAME}.',
    ],
  },
  publicWorks: {
    de: [
      'Wir lesen „⟦Effi Briest⟧“ von ⟦Theodor Fontane⟧, schreibt {NAME}.',
      'Heute Abend hören wir ⟦Nena⟧ und lesen ⟦Hermann Hesse⟧, sagt {NAME}.',
    ],
    nl: [
      'We lezen "⟦Het Achterhuis⟧" van ⟦Anne Frank⟧, schrijft {NAME}.',
      'Vanavond kijken we naar schilderijen van ⟦Vincent van Gogh⟧ met {NAME}.',
    ],
  },
};
