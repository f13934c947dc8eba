// Cue word sets of the name passes, in the eleven languages. Lower case.
const words = (list: string): ReadonlySet<string> => new Set(list.split(/\s+/).filter(Boolean));
const phrases = (list: string): readonly string[] =>
  list
    .split('|')
    .map((p) => p.trim())
    .filter(Boolean)
    .sort((a, b) => b.length - a.length);

export const possessives = words(`my our mein meine meinem meiner meinen unser unsere mon ma mes notre mi mis nuestro
nuestra mio mia miei mie nostro nostra mijn onze ons meu minha nosso nossa mój moja moje mojego mojej nasz nasza min
mitt mina vår våre vores`);

/** A street's or square's lower-case noun right before the end of a text: the capitalised word after
 * it opens an address ("ulica ⟨Długa⟩", "calle ⟨Rosa⟩"), no person. The first group is the noun. */
export const streetNounBefore =
  /(?:^|[^\p{L}])(via|viale|piazza|piazzale|corso|vicolo|calle|plaza|avenida|paseo|rua|praça|travessa|rue|boulevard|impasse|ulica|ulicy|ulicą|ul\.|plac|placu|aleja|alei|straße|strasse|straat|gata|gatan|vej|vei|veien)[ \t]+$/u;

export const relationWords = words(`dad mom mum father mother papa mama pa ma grandpa grandma granny grandfather
grandmother brother sister uncle aunt auntie son daughter cousin nephew niece wife husband boyfriend girlfriend
partner fiance fiancé fiancée friend boss neighbour neighbor colleague stepdad stepmom stepson stepdaughter
vater mutter mutti vati opa oma bruder schwester onkel tante sohn tochter cousine neffe nichte frau mann freund
freundin chef chefin nachbar nachbarin kollege kollegin
père mère papi mamie frère sœur soeur oncle tante fils fille cousin cousine neveu nièce femme mari copain copine
ami amie patron voisin voisine collègue
padre madre papá mamá abuelo abuela hermano hermana tío tía hijo hija primo prima sobrino sobrina esposa esposo
marido novio novia amigo amiga jefe jefa vecino vecina compañero compañera
nonno nonna fratello sorella zio zia figlio figlia cugino cugina nipote moglie fidanzato fidanzata amico amica
capo vicino vicina collega
vader moeder opa oma broer zus oom tante zoon dochter neef nicht vrouw man vriend vriendin baas buurman buurvrouw
pai mãe avô avó irmão irmã tio tia filho filha primo prima sobrinho sobrinha esposa marido namorado namorada
amigo amiga chefe vizinho vizinha colega
pappa mamma farfar farmor morfar mormor bror syster farbror morbror faster moster son dotter kusin fru make pojkvän
flickvän vän kompis granne kollega
far mor farfar farmor morfar mormor bror søster onkel tante sønn datter fetter kusine kone mann kjæreste venn
venninne sjef nabo kollega søn datter kæreste ven veninde
tata mama dziadek babcia brat siostra wujek ciocia syn córka kuzyn kuzynka żona mąż chłopak dziewczyna przyjaciel
przyjaciółka szef sąsiad sąsiadka kolega koleżanka`);

// Professions and ranks written before a surname, in every language and in the definite forms the
// Nordic languages write them in: the doctor, dentist, professor, lawyer, nurse, judge, officer,
// teacher and priest.
export const professionTitles = words(`tandläkare tandläkaren tandlæge tandlægen tannlege tannlegen professorn
professoren lärare läraren lærer læreren präst prästen præst præsten prest presten kapten kaptenen kaptajn
kaptajnen kaptein kapteinen kommissarien kommissæren betjenten polisinspektören docteur docteure dottor dottore
dottoressa doctor doctora doutor doutora dokter
doktor doktorn doktoren läkare läkaren læge lægen lege legen lekarz lekarka arzt ärztin huisarts professor
professorin professeur professeure professore professoressa profesor profesora professora profesorka lawyer attorney
solicitor barrister rechtsanwalt rechtsanwältin anwalt anwältin notar notarin avocat avocate maître maitre avvocato
avvocata abogado abogada advogado advogada advocaat notaris advokat advokaten adwokat mecenas nurse
pfleger pflegerin krankenschwester infirmière infirmier infermiera infermiere enfermera enfermero enfermeira enfermeiro
verpleegkundige verpleger zuster sjuksköterska sjuksköterskan sygeplejerske sygeplejersken sykepleier sykepleieren
pielęgniarka pielęgniarz judge richter richterin juge giudice juez jueza juiz juíza rechter domare domaren dommer
dommeren sędzia officer constable sergeant inspector detective captain kommissar kommissarin hauptkommissar
hauptkommissarin polizist polizistin agent lieutenant capitaine brigadier inspecteur agente maresciallo ispettore
ispettrice sargento inspectora inspetor inspetora polisinspektör kommissarie betjent kommissær politiassistent
politibetjent politioverbetjent lensmann komisarz aspirant posterunkowy`);

// Titles that are common surnames too: a title before a name, but a name beside a given name.
export const surnameTitles = words('richter pfleger');

// Every written form counts: German Herrn, the Polish cases of pan and pani, the Spanish and
// Portuguese abbreviations with their feminine forms.
export const titles: ReadonlySet<string> = new Set([
  ...professionTitles,
  ...words(`mr mrs ms miss mx dr prof sir madam herr herrn frau fräulein monsieur madame mademoiselle
mme mlle m señor señora señorita sr sra srta srs sres don doña dra dres doctor doctora profesor profesora signor
signore signora signorina sig dott dott.ssa dottor dottore dottoressa avv ing meneer mevrouw dhr mevr heer juf
senhor senhora sr sra srª dr dra doutor doutora professor professora pan pana panu panem panie pani panią panny
panna państwo fröken herr fru hr fr frk doktor`),
]);

export const greetings = words(`hi hey hello dear hej hallo ciao salut bonjour bonsoir coucou hola buenas cześć witam
liebe lieber kära käre querido querida caro cara cher chère beste geachte morning moin servus hei halla hejsa olá
oi buongiorno buonasera dzień moi tack takk tak gracias grazie obrigado obrigada`);

export const signOffs = words(`regards best cheers thanks thank love xx xo xoxo mvh hilsen kram lg mfg grüße gruss
gruß cordialement bises amitiés saludos abrazos besos cordiali saluti groeten groet abraços beijos pozdrawiam
pozdrowienia tack danke sincerely yours warmly kind vänliga hälsningar venlig hilsen met vriendelijke abrazo
abbraccio abbracci baci bacioni abraço beijinhos beijinho cumprimentos ściskam buziaki liefs groetjes
kramar klem klemmer knus hilsner hälsning`);

export const calendarWords = words(`january february march april may june july august september october november
december monday tuesday wednesday thursday friday saturday sunday christmas easter xmas
januar februar märz april mai juni juli august september oktober november dezember montag dienstag mittwoch
donnerstag freitag samstag sonntag weihnachten ostern
janvier février mars avril mai juin juillet août septembre octobre novembre décembre lundi mardi mercredi jeudi
vendredi samedi dimanche noël pâques
enero febrero marzo abril mayo junio julio agosto septiembre octubre noviembre diciembre lunes martes miércoles
jueves viernes sábado domingo navidad
gennaio febbraio marzo aprile maggio giugno luglio agosto settembre ottobre novembre dicembre lunedì martedì
mercoledì giovedì venerdì sabato domenica natale pasqua
januari februari maart april mei juni juli augustus september oktober november december maandag dinsdag woensdag
donderdag vrijdag zaterdag zondag kerst pasen
janeiro fevereiro março abril maio junho julho agosto setembro outubro novembro dezembro segunda terça quarta
quinta sexta sábado domingo natal páscoa
januari februari mars april maj juni juli augusti september oktober november december måndag tisdag onsdag
torsdag fredag lördag söndag jul påsk
januar februar mars april mai juni juli august september oktober november desember mandag tirsdag onsdag torsdag
fredag lørdag søndag jul påske marts maj december
styczeń luty marzec kwiecień maj czerwiec lipiec sierpień wrzesień październik listopad grudzień poniedziałek
wtorek środa czwartek piątek sobota niedziela wigilia`);

export const assistantNames = words('alexa siri cortana bixby gemini chatgpt claude copilot orvane');

export const groupWords = words(`parents team class staff everyone everybody family neighbours neighbors customers
students kids children colleagues friends guys folks all eltern team klasse familie kollegen freunde kinder alle
parents équipe classe famille collègues amis enfants tous padres equipo clase familia colegas amigos niños todos
genitori squadra classe famiglia colleghi amici bambini tutti ouders team klas familie collega's vrienden kinderen
allemaal pais equipa família colegas amigos crianças todos föräldrar laget klassen familjen kollegor vänner barn
alla foreldre familien venner alle forældre familien venner rodzice zespół klasa rodzina koledzy przyjaciele
dzieci wszyscy`);

export const saintWords = words('st saint sainte san santa santo são sankt sint św święty święta');

export const functionWords = words(`a an the and or but if of to in on at by for with from as is are was were be been
this that these those it its he she they we you i me him her them us my your his their our not no yes so do does
did have has had will would can could should may might must shall than then there here what which who whom whose
when where why how all any some each every also just only very too der die das den dem des ein eine einen einem
einer und oder aber nicht ist sind war waren mit von zu im am um für auf aus bei nach wie was wer wo ich du er sie
es wir ihr le la les un une des du et ou mais pas est sont avec pour dans sur par qui que quoi où je tu il elle
nous vous ils elles ce cette ces el los las unos unas y o pero no es son con por para en que quien yo él ella
nosotros il lo gli uno una e o ma non è sono con per su che chi io lui lei noi voi loro de het een en of maar niet
is zijn met voor op aan bij wie wat ik jij hij zij wij jullie o os as um uma e ou mas não é são com para em que
quem eu ele ela nós en ett och eller men inte är var med för på av till som jag du han hon vi ni de et og eller
men ikke er var med for på av til som jeg du han hun vi dere de af jeg i w z na do i lub ale nie jest są z dla
po że kto co ja ty on ona my wy oni again also anyway later soon now today tomorrow tonight yesterday everyone
everybody anyone someone somebody much lot back home up out over first next last maybe really please about wieder
noch mal encore merci otra vez gracias ancora grazie weer nog opnieuw obrigado igen tack takk tak znowu dzięki`);

export const requestVerbs = phrases(`ask|tell|call|text|ring|message|msg|remind|email|e-mail|thank|thanks|ping|invite|
pick up|meet|met|apologise to|apologize to|say sorry to|reply to|write to|respond to|congratulate|forgive|
break up with|dump|surprise|visit|hug|miss|date|frag|frage|sag|sage|ruf|rufe|schreib|schreibe|erinnere|besuche|
triff|demande à|dis à|appelle|écris à|rappelle|remercie|pregunta a|dile a|llama a|escribe a|recuerda a|visita a|
chiedi a|chiama|scrivi a|di' a|ricorda a|vraag|zeg tegen|bel|schrijf|stuur|pergunta a|diz a|liga pra|liga para|
escreve a|zapytaj|powiedz|zadzwoń do|napisz do|fråga|säg till|ring|skriv till|spør|si til|skriv til|spørg|sig til|
fragen sie|rufen sie|schreiben sie|sagen sie|pregúntale a|pregúntele a|dile a|dígale a|llámale a|escríbele a|
pídele a|avisa a|chiedi al|chiedi alla|scrivi al|scrivi alla|chiama il|chiama la|di' al|di' alla|pergunta à|
pergunta ao|pergunte à|pergunte ao|diz à|diz ao|fala com|fale com|liga à|liga ao|ligue para|demandez à|dites à|
appelez|écrivez à|prévenir|préviens|prévenez|vraag aan|vraag het aan|bel met|zapytaj o|powiedz o|spytaj|
fråga om|hälsa|spør om|spørg om|hils|copy|cc|bcc|zet|setz|setze|metti|con copia a|copia a|com cópia para|
cópia para|sätt|sæt|sett|daj|appeler|rappeler|llamar a|chiamare|ligar a|ligar à|ligar ao|ringa|ringe|ringe til|
zadzwonić do|phone`);

export const messageToPhrases = phrases(`text to|message to|note to|card to|email to|letter to|dm to|reply to|text for|
message for|note for|card for|email for|letter for|nachricht an|brief an|karte für|message pour|lettre à|carte pour|
mensaje para|carta para|messaggio per|lettera a|bericht voor|brief aan|kaart voor|mensagem para|carta para|
meddelande till|brev till|melding til|brev til|besked til|wiadomość dla|list do|kartka dla`);

export const eventCues = phrases(`birthday of|birthday for|bday of|bday for|party for|wedding of|wedding for|
funeral of|funeral for|geburtstag von|geburtstag für|hochzeit von|anniversaire de|mariage de|cumpleaños de|boda de|
compleanno di|matrimonio di|verjaardag van|bruiloft van|aniversário de|casamento de|födelsedag för|bröllop för|
bursdag til|bryllup til|fødselsdag til|urodziny|ślub`);

export const strongNamingPhrases = phrases(`my name is|my name's|call me|mein name ist|ich heiße|ich heisse|heißt|
heisst|je m'appelle|je m’appelle|s'appelle|s’appelle|mon nom est|me llamo|mi nombre es|se llama|mi chiamo|
il mio nome è|si chiama|ik heet|mijn naam is|heet|me chamo|meu nome é|chama-se|nazywam się|nazywa się|
mam na imię|jag heter|heter|mitt namn är|jeg heter|mitt navn er|jeg hedder|hedder|mit navn er|account holder is|
in the name of|au nom de|a nombre de|a nome di|op naam van|em nome de|auf den namen`);

// Things a bare naming verb also names ("boken heter mörker", "filmen hedder Druk"): what follows
// is the thing's title, no person's name.
export const namedThings = words(`boken boka bogen filmen programmet serien låten låta sången sangen visan pjäsen
stykket romanen albumet albummet skivan pladen plata platen dikten digtet diktet tavlan maleriet spelet spillet
appen podden podcasten podkasten tidningen avisen avisa utställningen udstillingen utstillingen föreställningen
forestillingen kursen kurset projektet projekt prosjektet restaurangen restauranten hotellet gatan gaden gata gaten
byn byen sjön søen sjøen ön øen øya båten båden boken buch film lied stück roman album gedicht bild spiel sendung
serie boek liedje programma`);

export const weakNamingPhrases = phrases(`is named|is called|i'm|i’m|it's|it’s|this is|here is|c'est|c’est|soy|
sono|ik ben|eu sou|jestem|jag är|jeg er|ich bin der|ich bin die|ich bin`);

export const fieldLabels = phrases(`first name|last name|surname|given name|given names|family name|full name|name|
names|vorname|nachname|nom|prénom|prenom|titulaire|nombre|apellido|apellidos|nome|cognome|voornaam|achternaam|naam|
sobrenome|imię|nazwisko|förnamn|efternamn|namn|fornavn|etternavn|efternavn|navn|patient|passenger|card holder|
cardholder|karteninhaber|passagier|passager|pasajero|paziente`);

export const reportingVerbs = words(`called said texted wrote wants told asked comes picked left says calls texts
rang emailed replied sagte schrieb rief fragte kommt will hat ist war a dit écrit appelé demandé veut vient est
dijo escribió llamó preguntó quiere viene ha es fue detto scritto chiamato chiesto vuole viene è zei schreef belde
vroeg wil komt heeft disse escreveu ligou perguntou quer vem tem sa skrev ringde frågade vill kommer har är sagde
spurgte ringede kommer vil har sagt spurte powiedział powiedziała napisał napisała dzwonił dzwoniła chce przyjdzie
ma jest`);

export const hasIsVerbs = words('has is was had will hat ist war er är var heeft est a es está è ha é tem ma jest');

// Short verbs that are ordinary function words or nouns in the other languages (French "a" has,
// the English article "a"; German "hat", the English "hat"): each is a verb only in these.
const verbOnlyIn: ReadonlyMap<string, readonly string[]> = new Map([
  ['a', ['fr']],
  ['es', ['es']],
  ['er', ['da', 'nb']],
  ['ha', ['es', 'it', 'sv', 'da', 'nb']],
  ['ma', ['pl']],
  ['sa', ['sv', 'nb']],
  ['war', ['de']],
  ['hat', ['de']],
  ['est', ['fr']],
  ['var', ['sv', 'da', 'nb']],
  ['har', ['sv', 'da', 'nb']],
]);

/** Whether `word` after a name is a person verb (said, is, has) in one of the text's languages. */
export function isPersonVerbIn(word: string, languages: readonly string[]): boolean {
  if (!reportingVerbs.has(word) && !hasIsVerbs.has(word)) return false;
  const only = verbOnlyIn.get(word);
  return !only || languages.length === 0 || only.some((language) => languages.includes(language));
}

export const conjunctions = words('and & or und oder et ou y e o en of og eller och i lub oraz');

export const placePrepositions = words(`in to from at near nach von aus bei à en de a desde da di naar uit em para w z
do i på från fra til till ved vid mot into onto`);

// Words a person's name often follows ("with", "mit", "avec" ...).
export const surnameAfterWords = words('bei von vom mit an für with from to u od do dla z ze avec con com met med');

export const nameParticleWords =
  words(`van von der den de del della dal dalla dei degli da dos das du le la di bin al ten
ter zu af los las t d' d’`);

export const billWords =
  /\b(?:bill|invoice|order|account|subscription|delivery|contract|rechnung|bestellung|konto|facture|commande|compte|factura|pedido|cuenta|fattura|ordine|conto|factuur|bestelling|fatura|faktura|beställning|bestilling|zamówienie|rachunek)\b/iu;

export const yesNoWords = words('yes no yeah yep nope ok okay ja nein oui non sí si no não nej nei tak nie');

export const financeWords = words(`bank iban account card credit debit loan mortgage invoice payment konto karte
compte carte crédit cuenta tarjeta conto carta rekening kaart conta cartão kort karta rachunek`);

// Offices written before the name of their holder; the office is not the person's name.
export const officeTitles = words(`chancellor president vice-president king queen prince princess minister
prime senator governor mayor pope chairman chairwoman bundeskanzler bundeskanzlerin kanzler kanzlerin präsident
präsidentin bundespräsident bundespräsidentin könig königin prinz prinzessin ministerin bürgermeister
bürgermeisterin koning koningin prins prinses premier président présidente roi reine princesse ministre maire
presidente rey reina príncipe princesa ministro ministra alcalde alcaldesa re regina principe principessa
sindaco rei rainha prefeito prefeita kung drottning prinsessan statsminister kong dronning prinsesse konge
statsministeren król królowa książę księżna prezydent premier papież papa`);
