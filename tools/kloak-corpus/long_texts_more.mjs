// English, German, Dutch, Polish, Italian, Spanish and Portuguese tuning templates of every class
// side by side, in the shapes people write at length: letters and e-mails, diaries, club and
// parish newsletters, minutes with action lines, recipes and menus with headings, travel journals,
// book, film and TV talk, school and work reports. People whose given names are also words (Rosa,
// Jade, Amber, Iris, Hope, Will, Mark, Lily, Summer, Dawn, Jasmin, Oliva, Paloma, Flor, Amparo,
// Consuelo, Rosário, Estrela, Róża, Maj) stand in one sentence, the same words as words in the
// next; capitalised nouns, headings and sentence-start adjectives beside them. A person named once
// must stay masked where they stand again; the word must stay where it reads as the word. Tuning
// only; drawn from streams of their own, also as one long text per language.
export const LONG_TEXTS_MORE_TUNING = {
  list: {
    en: [
      'Minutes of the allotment committee\nPresent: {NAME}, {NAME2}, {WHO=Amber Lowell}\nApologies: {NAME3}\n\n⟦Action⟧: {GIVEN} to order the ⟦compost⟧ before ⟦Easter⟧.',
      'Parish newsletter, ⟦Advent⟧ issue\nFlower rota: {NAME}, {WHO=Iris Penhallow}, {NAME2}\n\n⟦Will⟧ everyone please bring ⟦holly⟧ on Saturday?',
      'cc: {NAME}, {WHO=Dawn Ashcombe}\n\n⟦Summer⟧ timetable attached; ⟦Mark⟧ the changes in red.',
    ],
    de: [
      'Protokoll der Vorstandssitzung\nAnwesend: {NAME}, {NAME2}, {WHO=Jasmin Eberhardt}\nEntschuldigt: {NAME3}\n\n⟦Aufgabe⟧: {GIVEN} bestellt den ⟦Rasendünger⟧.',
      'Gemeindebrief zum ⟦Erntedank⟧\nBlumendienst: {NAME}, {WHO=Iris Brandauer}, {NAME2}\n\n⟦Kuchen⟧ bitte bis Samstag abgeben.',
    ],
    nl: [
      'Notulen van de buurtvereniging\nAanwezig: {NAME}, {NAME2}, {WHO=Roos Verhaeghe}\nAfwezig: {NAME3}\n\n⟦Actie⟧: {GIVEN} regelt de ⟦springkussen⟧.',
      'Kerkblad, ⟦Pinksteren⟧\nBloemendienst: {NAME}, {WHO=Iris Achterberg}, {NAME2}\n\n⟦Koffie⟧ na de dienst in de zaal.',
    ],
    pl: [
      'Protokół zebrania rady rodziców\nObecni: {NAME}, {NAME2}, {WHO=Róża Sawicka}\nNieobecni: {NAME3}\n\n⟦Zadanie⟧: {GIVEN} zamawia ⟦autokar⟧ na wycieczkę.',
      'Biuletyn parafialny, ⟦Wielkanoc⟧\nDyżur kwiatowy: {NAME}, {WHO=Wiesław Górecki}, {NAME2}\n\n⟦Nowy⟧ grafik wisi w kruchcie.',
    ],
    it: [
      'Verbale del consiglio del circolo\nPresenti: {NAME}, {NAME2}, {WHO=Oliva Santangelo}\nAssenti: {NAME3}\n\n⟦Azione⟧: {GIVEN} prenota la ⟦sala⟧ per la festa.',
      'Bollettino parrocchiale di ⟦Pasqua⟧\nTurno dei fiori: {NAME}, {WHO=Rosa Dell’Orto}, {NAME2}\n\n⟦Ottimo⟧ lavoro per la pesca di beneficenza!',
    ],
    es: [
      'Acta de la junta de vecinos\nAsistentes: {NAME}, {NAME2}, {WHO=Paloma Arrieta}\nAusentes: {NAME3}\n\n⟦Acción⟧: {GIVEN} pide presupuesto para el ⟦ascensor⟧.',
      'Hoja parroquial de ⟦Cuaresma⟧\nTurno de flores: {NAME}, {WHO=Consuelo Iturbe}, {NAME2}\n\n⟦Nueva⟧ hora de misa: las once.',
    ],
    pt: [
      'Ata da reunião do condomínio\nPresentes: {NAME}, {NAME2}, {WHO=Estrela Vasconcelos}\nAusentes: {NAME3}\n\n⟦Ação⟧: {GIVEN} pede orçamento para o ⟦telhado⟧.',
      'Boletim paroquial do ⟦Natal⟧\nEscala das flores: {NAME}, {WHO=Rosário Meireles}, {NAME2}\n\n⟦Novo⟧ horário da missa: às dez.',
    ],
  },
  title: {
    en: [
      'Diary, Tuesday. Saw {T} {SURNAME} about my knee. ⟦Sunny⟧ spells later, so I walked home.',
      'School report: {T} {SURNAME} says ⟦Will⟧ power is not the issue; ⟦Maths⟧ needs practice.',
    ],
    de: [
      'Tagebuch, Dienstag. Termin bei {T} {SURNAME} wegen des Knies. ⟦Sonne⟧ am Nachmittag.',
      'Elternbrief: {T} {SURNAME} übernimmt ⟦Mathematik⟧ und ⟦Sport⟧ in der 7b.',
    ],
    nl: [
      'Dagboek, dinsdag. Bij {T} {SURNAME} geweest voor mijn knie. ⟦Zon⟧ in de middag.',
      'Rapport: volgens {T} {SURNAME} gaat ⟦Rekenen⟧ goed, ⟦Taal⟧ kan beter.',
    ],
    pl: [
      'Dziennik, wtorek. Wizyta u {T} {SURNAME} w sprawie kolana. ⟦Słońce⟧ po południu.',
      'Świadectwo: według {T} {SURNAME} ⟦Matematyka⟧ idzie dobrze, ⟦Polski⟧ trochę gorzej.',
    ],
    it: [
      'Diario, martedì. Visita con {T} {SURNAME} per il ginocchio. ⟦Sole⟧ nel pomeriggio.',
      'Pagella: secondo {T} {SURNAME} ⟦Matematica⟧ va bene, ⟦Italiano⟧ meno.',
    ],
    es: [
      'Diario, martes. Cita con {T} {SURNAME} por la rodilla. ⟦Sol⟧ por la tarde.',
      'Boletín de notas: según {T} {SURNAME}, ⟦Matemáticas⟧ bien y ⟦Lengua⟧ regular.',
    ],
    pt: [
      'Diário, terça-feira. Consulta com {T} {SURNAME} por causa do joelho. ⟦Sol⟧ à tarde.',
      'Relatório escolar: segundo {T} {SURNAME}, ⟦Matemática⟧ vai bem e ⟦Português⟧ menos.',
    ],
  },
  listOfThree: {
    en: ['{GIVEN}, {NAME2} and {WHO=Hope} are doing the ⟦teas⟧; ⟦Hope⟧ the rain holds off!'],
    de: ['{GIVEN}, {NAME2} und {WHO=Rosa} backen ⟦Zwetschgenkuchen⟧; die Tischdecken sind ⟦rosa⟧.'],
    nl: ['{GIVEN}, {NAME2} en {WHO=Jade} bakken ⟦appeltaart⟧; de slingers zijn ⟦jade⟧groen.'],
    pl: ['{GIVEN}, {NAME2} i {WHO=Maj} pieką ⟦sernik⟧ na festyn w ⟦maju⟧.'],
    it: ['{GIVEN}, {NAME2} e {WHO=Viola} preparano il ⟦tiramisù⟧; le tovaglie sono ⟦viola⟧.'],
    es: ['{GIVEN}, {NAME2} y {WHO=Amparo} traen la ⟦tortilla⟧; ⟦Flor⟧ de calabaza para el guiso.'],
    pt: ['{GIVEN}, {NAME2} e {WHO=Flor} trazem o ⟦bolo⟧; ⟦Flor⟧ de sal para o peixe.'],
  },
  signature: {
    en: [
      '⟦Hope⟧ to see you all at the ⟦Harvest Supper⟧.\n\nBest wishes,\n{NAME}',
      'Thanks again for the ⟦lilies⟧, they look lovely in the hall.\n\nLove,\n{WHO=Lily}',
    ],
    de: [
      '⟦Herzlichen⟧ Dank für die ⟦Blumen⟧ zum Geburtstag!\n\nViele Grüße\n{NAME}',
      '⟦Schöne⟧ Feiertage und bis bald!\n\nAlles Liebe\n{WHO=Jasmin}',
    ],
    nl: [
      '⟦Fijne⟧ feestdagen en tot snel!\n\nMet vriendelijke groet,\n{NAME}',
      'Bedankt voor de ⟦rozen⟧, ze staan prachtig.\n\nLiefs,\n{WHO=Roos}',
    ],
    pl: [
      '⟦Serdecznie⟧ dziękuję za ⟦kwiaty⟧ na imieniny!\n\nPozdrawiam\n{NAME}',
      '⟦Wesołych⟧ Świąt i do zobaczenia!\n\nŚciskam,\n{WHO=Róża}',
    ],
    it: [
      '⟦Grazie⟧ ancora per le ⟦rose⟧, sono bellissime.\n\nCordiali saluti,\n{NAME}',
      '⟦Buone⟧ feste a tutti!\n\nUn abbraccio,\n{WHO=Oliva}',
    ],
    es: [
      '⟦Gracias⟧ otra vez por las ⟦flores⟧, quedan preciosas.\n\nUn saludo,\n{NAME}',
      '⟦Felices⟧ fiestas a todos.\n\nUn abrazo,\n{WHO=Paloma}',
    ],
    pt: [
      '⟦Obrigada⟧ outra vez pelas ⟦flores⟧, estão lindas.\n\nCumprimentos,\n{NAME}',
      '⟦Boas⟧ festas a todos!\n\nBeijinhos,\n{WHO=Estrela}',
    ],
  },
  floor: {
    en: ['Club subs for ⟦Summer⟧: pay {IBAN} by Friday, reference your surname. Queries to {NAME}.'],
    de: ['Vereinsbeitrag für den ⟦Sommer⟧ bitte auf {IBAN} überweisen; Fragen an {NAME}.'],
    nl: ['Contributie voor de ⟦Zomer⟧ graag op {IBAN}; vragen aan {NAME}.'],
    pl: ['Składka na ⟦Lato⟧ na konto {IBAN}; pytania do {NAME}.'],
    it: ['Quota per l’⟦Estate⟧ sul conto {IBAN}; domande a {NAME}.'],
    es: ['Cuota del ⟦Verano⟧ en la cuenta {IBAN}; dudas a {NAME}.'],
    pt: ['Quota do ⟦Verão⟧ na conta {IBAN}; dúvidas para {NAME}.'],
  },
  ordinaryWords: {
    en: [
      'Travel journal, day 3: ⟦Dawn⟧ over the harbour was pink and cold. {NAME} found a café by the ⟦Old Quay⟧.',
      'Recipe: ⟦Summer Pudding⟧\n⟦Bread⟧, ⟦raspberries⟧ and ⟦redcurrants⟧. ⟦Chill⟧ overnight, says {NAME}.',
      'Garden notes, May: the ⟦Iris⟧ by the pond is out, the ⟦Jade⟧ plant needs a bigger pot. {GIVEN} mowed.',
      'Weather: ⟦Amber⟧ warning for wind on ⟦Sunday⟧. {WHO=Amber Lowell} has cancelled the ⟦boot sale⟧.',
      '⟦Will⟧ you bring the chairs? {WHO=Will Tregarthen} can bring the urn.',
      'Work report, week 12: ⟦Mark⟧ the invoices as paid. {WHO=Mark Ellery} is on leave until ⟦Monday⟧.',
      'Menu\n⟦Starters⟧\n⟦Soup of the Day⟧\n⟦Mains⟧\n⟦Shepherd’s Pie⟧\nCook: {NAME}',
      'Diary, Friday: ⟦Lily⟧ pads all over the pond. {WHO=Lily Farrant} brought her grandson to see the frogs.',
    ],
    de: [
      'Reisetagebuch, Tag 3: ⟦Morgens⟧ Nebel über dem See, ⟦Mittags⟧ Sonne. {NAME} fand ein Café am ⟦Hafen⟧.',
      'Rezept: ⟦Zwetschgendatschi⟧\n⟦Hefeteig⟧, ⟦Zwetschgen⟧ und ⟦Zimt⟧. ⟦Backzeit⟧ 40 Minuten, sagt {NAME}.',
      'Gartennotizen, Mai: die ⟦Iris⟧ am Teich blüht, der ⟦Jasmin⟧ braucht Dünger. {GIVEN} hat gemäht.',
      'Der ⟦Koch⟧ empfiehlt heute ⟦Schnitzel⟧; {WHO=Felix Koch} zahlt die Runde.',
      'Im ⟦Winter⟧ ist der Weg gesperrt, schreibt {WHO=Lena Winter} aus dem Tal.',
      'Speisekarte\n⟦Vorspeisen⟧\n⟦Tagessuppe⟧\n⟦Hauptgerichte⟧\n⟦Rinderroulade⟧\nKüche: {NAME}',
      'Arbeitsbericht, KW 12: ⟦Rechnungen⟧ geprüft, ⟦Angebot⟧ verschickt. {NAME} ist ab ⟦Montag⟧ im Urlaub.',
      'Der ⟦Richter⟧ vertagte die Sache; {WHO=Paul Richter} war als Zeuge geladen.',
    ],
    nl: [
      'Reisdagboek, dag 3: ⟦Mist⟧ boven het meer, daarna ⟦Zon⟧. {NAME} vond een café aan de ⟦Haven⟧.',
      'Recept: ⟦Appelflappen⟧\n⟦Bladerdeeg⟧, ⟦appels⟧ en ⟦kaneel⟧. ⟦Oven⟧ op 200 graden, zegt {NAME}.',
      'Tuinnotities, mei: de ⟦Iris⟧ bij de vijver bloeit, de ⟦Jasmijn⟧ moet gesnoeid. {GIVEN} maaide.',
      'De ⟦Kok⟧ raadt vandaag ⟦stamppot⟧ aan; {WHO=Sem Kok} trakteert.',
      'Menu\n⟦Voorgerechten⟧\n⟦Soep van de Dag⟧\n⟦Hoofdgerechten⟧\n⟦Zuurkool⟧\nKok: {NAME}',
      'Werkverslag, week 12: ⟦Facturen⟧ gecontroleerd, ⟦Offerte⟧ verstuurd. {NAME} is vanaf ⟦maandag⟧ met verlof.',
      '⟦Roos⟧ en ⟦lavendel⟧ staan in bloei, schrijft {WHO=Roos Verhaeghe}.',
    ],
    pl: [
      'Dziennik podróży, dzień 3: ⟦Rano⟧ mgła nad jeziorem, ⟦Wieczorem⟧ burza. {NAME} znalazł kawiarnię przy ⟦Rynku⟧.',
      'Przepis: ⟦Pierogi⟧ z kapustą\n⟦Mąka⟧, ⟦woda⟧ i ⟦kapusta⟧. ⟦Gotować⟧ pięć minut, radzi {NAME}.',
      'Notatki z ogrodu, maj: ⟦Róża⟧ przy płocie kwitnie, ⟦Irys⟧ też. {GIVEN} skosił trawę.',
      '⟦Nowy⟧ sklep na rogu otwarto w ⟦maju⟧; {WHO=Maj Czerwińska} już tam była.',
      '⟦Piękny⟧ dzień na spacer. {WHO=Konstanty Rudnicki} poszedł nad rzekę z psem.',
      'Menu\n⟦Przystawki⟧\n⟦Zupa Dnia⟧\n⟦Dania Główne⟧\n⟦Bigos⟧\nKucharz: {NAME}',
      'Raport z pracy, tydzień 12: ⟦Faktury⟧ sprawdzone, ⟦Oferta⟧ wysłana. {NAME} ma urlop od ⟦poniedziałku⟧.',
      '⟦Wielki⟧ Piątek w parafii: {WHO=Wiesław Górecki} czyta lekcję.',
    ],
    it: [
      'Diario di viaggio, giorno 3: ⟦Nebbia⟧ sul lago, poi ⟦Sole⟧. {NAME} ha trovato un bar sul ⟦Porto⟧.',
      'Ricetta: ⟦Pasta alla Norma⟧\n⟦Melanzane⟧, ⟦pomodoro⟧ e ⟦ricotta salata⟧. ⟦Cuocere⟧ dieci minuti, dice {NAME}.',
      'Appunti dell’orto, maggio: la ⟦Rosa⟧ canina è fiorita, l’⟦Oliva⟧ quest’anno è scarsa. {GIVEN} ha potato.',
      '⟦Bella⟧ giornata al mare. {WHO=Viola Ferraris} ha portato i bambini.',
      'Menù\n⟦Antipasti⟧\n⟦Primi Piatti⟧\n⟦Risotto ai Funghi⟧\n⟦Secondi⟧\nCuoco: {NAME}',
      'Relazione di lavoro, settimana 12: ⟦Fatture⟧ controllate, ⟦Preventivo⟧ inviato. {NAME} è in ferie da ⟦lunedì⟧.',
      '⟦Nuova⟧ sede del circolo in via Roma; {WHO=Rosa Dell’Orto} ha le chiavi.',
    ],
    es: [
      'Diario de viaje, día 3: ⟦Niebla⟧ en el puerto, luego ⟦Sol⟧. {NAME} encontró un café junto al ⟦Muelle⟧.',
      'Receta: ⟦Tortilla de Patatas⟧\n⟦Huevos⟧, ⟦patatas⟧ y ⟦cebolla⟧. ⟦Cuajar⟧ a fuego lento, dice {NAME}.',
      'Notas del huerto, mayo: la ⟦Flor⟧ del calabacín ya salió, la ⟦Paloma⟧ vuelve al tejado. {GIVEN} regó.',
      '⟦Bonito⟧ día en la playa. {WHO=Consuelo Iturbe} llevó a los nietos.',
      'Menú\n⟦Entrantes⟧\n⟦Sopa del Día⟧\n⟦Segundos⟧\n⟦Merluza en Salsa Verde⟧\nCocina: {NAME}',
      'Informe de trabajo, semana 12: ⟦Facturas⟧ revisadas, ⟦Presupuesto⟧ enviado. {NAME} está de vacaciones desde el ⟦lunes⟧.',
      'El ⟦Moreno⟧ de la playa no se va en todo el invierno, bromea {WHO=Amparo Moreno}.',
    ],
    pt: [
      'Diário de viagem, dia 3: ⟦Nevoeiro⟧ no porto, depois ⟦Sol⟧. {NAME} encontrou um café junto ao ⟦Cais⟧.',
      'Receita: ⟦Bacalhau à Brás⟧\n⟦Bacalhau⟧, ⟦batata palha⟧ e ⟦ovos⟧. ⟦Servir⟧ com salsa, diz {NAME}.',
      'Notas da horta, maio: a ⟦Oliveira⟧ do quintal deu flor, a ⟦Pereira⟧ também. {GIVEN} regou.',
      '⟦Lindo⟧ dia na praia. {WHO=Rosário Meireles} levou os netos.',
      'Ementa\n⟦Entradas⟧\n⟦Sopa do Dia⟧\n⟦Pratos Principais⟧\n⟦Arroz de Pato⟧\nCozinha: {NAME}',
      'Relatório de trabalho, semana 12: ⟦Faturas⟧ conferidas, ⟦Orçamento⟧ enviado. {NAME} está de férias a partir de ⟦segunda-feira⟧.',
      'A ⟦Serra da Estrela⟧ já tem neve, escreve {WHO=Estrela Vasconcelos}.',
    ],
  },
  publicWorks: {
    en: [
      'Book club: this month ⟦Great Expectations⟧, next month ⟦Middlemarch⟧. {NAME} hosts.',
      'Film night: ⟦Brief Encounter⟧, then ⟦The Third Man⟧. {WHO=Summer Haldane} brings popcorn.',
      'We finished ⟦Line of Duty⟧ at last; {GIVEN} wants ⟦Happy Valley⟧ next.',
    ],
    de: [
      'Lesekreis: diesen Monat ⟦Der Zauberberg⟧, dann ⟦Effi Briest⟧. {NAME} lädt ein.',
      'Filmabend: ⟦Das Boot⟧, danach ⟦Lola rennt⟧. {WHO=Jasmin Eberhardt} bringt Popcorn mit.',
    ],
    nl: [
      'Leesclub: deze maand ⟦Max Havelaar⟧, daarna ⟦De Avonden⟧. {NAME} is gastvrouw.',
      'Filmavond: ⟦Turks Fruit⟧, daarna ⟦Soldaat van Oranje⟧. {WHO=Jade Vermeulen} neemt popcorn mee.',
    ],
    pl: [
      'Klub książki: w tym miesiącu ⟦Lalka⟧, potem ⟦Pan Tadeusz⟧. {NAME} zaprasza.',
      'Wieczór filmowy: ⟦Rejs⟧, potem ⟦Miś⟧. {WHO=Róża Sawicka} przynosi popcorn.',
    ],
    it: [
      'Gruppo di lettura: questo mese ⟦Il Gattopardo⟧, poi ⟦I Promessi Sposi⟧. {NAME} ospita.',
      'Serata cinema: ⟦La Dolce Vita⟧, poi ⟦Nuovo Cinema Paradiso⟧. {WHO=Oliva Santangelo} porta i popcorn.',
    ],
    es: [
      'Club de lectura: este mes ⟦La Regenta⟧, luego ⟦Cien años de soledad⟧. {NAME} invita.',
      'Noche de cine: ⟦Volver⟧, luego ⟦El laberinto del fauno⟧. {WHO=Paloma Arrieta} trae palomitas.',
    ],
    pt: [
      'Clube de leitura: este mês ⟦Os Maias⟧, depois ⟦Memorial do Convento⟧. {NAME} recebe.',
      'Sessão de cinema: ⟦Aniki-Bóbó⟧, depois ⟦Tabu⟧. {WHO=Flor Carvalhais} traz pipocas.',
    ],
  },
};
