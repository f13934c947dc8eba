// Swedish, Danish and Norwegian tuning templates of every class side by side, written so that a long
// text of them overlaps on purpose: people whose given names or surnames are ordinary words (Sol,
// Björk, Berg, Strand, Lind, Ros, Storm, Vår, Ask) in one sentence, the same words as weather,
// trees, flowers and seasons in the next; lists, signatures, titles, surname-first names, particles,
// lists of three, works and floor values in letters, diaries, recipes, club news and menus. A
// person named once must stay masked where they stand again; the word must stay where it reads as
// the word. Tuning only; drawn from streams of their own, also as one long text per language.
export const NORDIC_LONG2_TUNING = {
  list: {
    sv: [
      'Närvarande på styrelsemötet: {NAME}, {NAME2}, {WHO=Sol Berg}\n⟦Kassör⟧: {GIVEN}',
      'Deltagare:\n{NAME}\n{WHO=Ros Strand}\n{NAME3}\n\n⟦Fika⟧ efteråt i ⟦köket⟧.',
      'Kopia: {NAME}, {WHO=Björk Lind}\n\n⟦Protokollet⟧ från ⟦årsmötet⟧ bifogas.',
    ],
    da: [
      'Til stede: {NAME}, {NAME2}, {WHO=Storm Lind}\n⟦Kasserer⟧: {GIVEN}',
      'Deltagere:\n{NAME}\n{WHO=Ask Strand}\n{NAME3}\n\n⟦Kaffe⟧ bagefter i ⟦klubhuset⟧.',
      'Kopi: {NAME}, {WHO=Sol Berg}\n\n⟦Referatet⟧ fra ⟦generalforsamlingen⟧ vedlægges.',
    ],
    nb: [
      'Til stede: {NAME}, {NAME2}, {WHO=Vår Strand}\n⟦Kasserer⟧: {GIVEN}',
      'Deltakere:\n{NAME}\n{WHO=Ask Berg}\n{NAME3}\n\n⟦Kaffe⟧ etterpå i ⟦lokalet⟧.',
      'Kopi: {NAME}, {WHO=Storm Lind}\n\n⟦Referatet⟧ fra ⟦årsmøtet⟧ legges ved.',
    ],
  },
  title: {
    sv: [
      'I går ringde {T} {SURNAME} om provsvaren; ⟦Sol⟧ hela dagen annars.',
      'Mötet med {T} {SURNAME} flyttas till ⟦torsdag⟧, skriver {WHO=Ros Berg}.',
    ],
    da: [
      'I går ringede {T} {SURNAME} om prøvesvarene; ⟦sol⟧ hele dagen ellers.',
      'Mødet med {T} {SURNAME} flyttes til ⟦torsdag⟧, skriver {WHO=Ask Lind}.',
    ],
    nb: [
      'I går ringte {T} {SURNAME} om prøvesvarene; ⟦sol⟧ hele dagen ellers.',
      'Møtet med {T} {SURNAME} flyttes til ⟦torsdag⟧, skriver {WHO=Vår Berg}.',
    ],
  },
  surnameFirst: {
    sv: ['Anmälda till kursen:\n{SG}\n{SG2}\n\n⟦Björken⟧ vid grinden ska fällas i ⟦höst⟧.'],
    da: ['Tilmeldt kurset:\n{SG}\n{SG2}\n\n⟦Birken⟧ ved lågen skal fældes til ⟦efteråret⟧.'],
    nb: ['Påmeldt kurset:\n{SG}\n{SG2}\n\n⟦Bjørka⟧ ved porten skal felles til ⟦høsten⟧.'],
  },
  familyFirst: {
    sv: ['Vår nya granne {FAM} kom med ⟦blommor⟧; ⟦rosorna⟧ står på bordet.'],
    da: ['Vores nye nabo {FAM} kom med ⟦blomster⟧; ⟦roserne⟧ står på bordet.'],
    nb: ['Vår nye nabo {FAM} kom med ⟦blomster⟧; ⟦rosene⟧ står på bordet.'],
  },
  particle: {
    sv: ['Brevet från {PART} kom i ⟦dag⟧. ⟦Storm⟧ och ⟦regn⟧ hela veckan, skriver hon.'],
    da: ['Brevet fra {PART} kom i ⟦dag⟧. ⟦Storm⟧ og ⟦regn⟧ hele ugen, skriver hun.'],
    nb: ['Brevet fra {PART} kom i ⟦dag⟧. ⟦Storm⟧ og ⟦regn⟧ hele uka, skriver hun.'],
  },
  listOfThree: {
    sv: [
      '{GIVEN}, {NAME2} och {WHO=Sol} bakar ⟦kanelbullar⟧ till basaren.',
      'Tack {WHO=Storm}, {NAME2} och {GIVEN3} för ⟦hjälpen⟧ med flytten!',
    ],
    da: [
      '{GIVEN}, {NAME2} og {WHO=Ask} bager ⟦boller⟧ til basaren.',
      'Tak {WHO=Storm}, {NAME2} og {GIVEN3} for ⟦hjælpen⟧ med flytningen!',
    ],
    nb: [
      '{GIVEN}, {NAME2} og {WHO=Vår} baker ⟦boller⟧ til basaren.',
      'Takk {WHO=Storm}, {NAME2} og {GIVEN3} for ⟦hjelpen⟧ med flyttingen!',
    ],
  },
  signature: {
    sv: [
      'Vi ses på ⟦midsommarafton⟧!\n\nVarma hälsningar\n{NAME}',
      'Tack för senast, ⟦vår⟧ trädgård har aldrig varit finare.\n\nKram,\n{WHO=Björk}',
    ],
    da: [
      'Vi ses til ⟦sankthans⟧!\n\nVenlig hilsen\n{NAME}',
      'Tak for sidst, ⟦vores⟧ have har aldrig været finere.\n\nKærlig hilsen\n{WHO=Ask}',
    ],
    nb: [
      'Vi ses på ⟦sankthansaften⟧!\n\nVennlig hilsen\n{NAME}',
      'Takk for sist, ⟦hagen⟧ vår har aldri vært finere.\n\nKlem fra\n{WHO=Vår}',
    ],
  },
  floor: {
    sv: ['Ring {WHO=Sol Berg} på {PHONE_NAT} om ⟦stugan⟧; ⟦sol⟧ och ⟦bad⟧ utlovas.'],
    da: ['Ring til {WHO=Storm Lind} på {PHONE_NAT} om ⟦sommerhuset⟧; ⟦sol⟧ og ⟦bad⟧ lover vi.'],
    nb: ['Ring {WHO=Vår Strand} på {PHONE_NAT} om ⟦hytta⟧; ⟦sol⟧ og ⟦bading⟧ er lovet.'],
  },
  ordinaryWords: {
    sv: [
      'Dagbok, tisdag: ⟦Sol⟧ hela förmiddagen, sedan ⟦Storm⟧ från havet. {NAME} tände brasan.',
      '⟦Björk⟧, ⟦Ask⟧ och ⟦Lind⟧ växer längs alléen, skriver {NAME}.',
      '⟦Vår⟧ trädgård i april: ⟦Ros⟧ vid trappan, ⟦Lind⟧ vid grinden. {GIVEN} beskär.',
      'Resdagbok: ⟦Strand⟧ och sanddyner hela vägen till Skanör, {NAME} badade.',
      'Recept, rabarberpaj:\n⟦Smör⟧, socker, mjöl och rabarber. ⟦Ugnen⟧ på 200 grader, tipsar {NAME}.',
      '⟦Lucia⟧ firas i kyrkan på söndag; {NAME} sjunger i kören.',
      'Skolan, vecka 12: ⟦Berg⟧ och dalar i geografin, ⟦Vår⟧ i svenskan. {GIVEN} har läxa.',
    ],
    da: [
      'Dagbog, tirsdag: ⟦Sol⟧ hele formiddagen, så ⟦Storm⟧ fra havet. {NAME} tændte op i pejsen.',
      '⟦Birk⟧, ⟦Ask⟧ og ⟦Lind⟧ vokser langs alléen, skriver {NAME}.',
      'Haven i april: ⟦Rose⟧ ved trappen, ⟦Lind⟧ ved lågen. {GIVEN} beskærer.',
      'Rejsenoter: ⟦Strand⟧ og klitter hele vejen til Skagen, {NAME} badede.',
      'Opskrift, rabarbertærte:\n⟦Smør⟧, sukker, mel og rabarber. ⟦Ovnen⟧ på 200 grader, skriver {NAME}.',
      '⟦Lucia⟧ fejres i kirken på søndag; {NAME} synger i koret.',
      'Skolen, uge 12: ⟦Bjerge⟧ og dale i geografi, ⟦Forår⟧ i dansk. {GIVEN} har lektier.',
    ],
    nb: [
      'Dagbok, tirsdag: ⟦Sol⟧ hele formiddagen, så ⟦Storm⟧ fra havet. {NAME} tente i peisen.',
      '⟦Bjørk⟧, ⟦Ask⟧ og ⟦Lind⟧ vokser langs alleen, skriver {NAME}.',
      '⟦Vår⟧ i hagen: ⟦Rose⟧ ved trappa, ⟦Lind⟧ ved porten. {GIVEN} beskjærer.',
      'Reisenotater: ⟦Strand⟧ og sanddyner hele veien til Lista, {NAME} badet.',
      'Oppskrift, rabarbrapai:\n⟦Smør⟧, sukker, mel og rabarbra. ⟦Ovnen⟧ på 200 grader, tipser {NAME}.',
      '⟦Lucia⟧ feires i kirka på søndag; {NAME} synger i koret.',
      'Skolen, uke 12: ⟦Berg⟧ og daler i geografi, ⟦Vår⟧ i norsk. {GIVEN} har lekser.',
    ],
  },
  publicWorks: {
    sv: [
      'Barnen läser ⟦Alfons Åberg⟧ och ⟦Pettson och Findus⟧ med {NAME} varje kväll.',
      'Vi ser ⟦Fanny och Alexander⟧ på annandagen, skriver {WHO=Sol Berg}.',
      'Kören övar ⟦Vårvindar friska⟧ till avslutningen; {GIVEN} ackompanjerar.',
    ],
    da: [
      'Hører du ⟦Medina⟧? Hun spiller i Aarhus på lørdag, skriver {NAME}.',
      'Vi ser ⟦Matador⟧ og ⟦Borgen⟧ i juleferien med {WHO=Ask Lind}.',
      'Koret øver ⟦Den signede dag⟧ til afslutningen; {GIVEN} spiller orgel.',
    ],
    nb: [
      'Hører du ⟦Kygo⟧? Han spiller i Bergen på lørdag, skriver {NAME}.',
      'Vi ser ⟦Himmelblå⟧ og ⟦Skam⟧ i juleferien med {WHO=Vår Strand}.',
      'Koret øver ⟦Mitt hjerte alltid vanker⟧ til avslutningen; {GIVEN} spiller orgel.',
    ],
  },
};
