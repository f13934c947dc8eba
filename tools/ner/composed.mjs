// Training sentences for the name model built from parts (openers, clauses about a person, the
// person's form, sign-offs), so that the model learns where names stand rather than a hundred
// fixed sentences. A clause is a template in corpus.mjs's slots; {X} is a person in one of many
// forms, {R} a role, {Q} a thing, {W} a time word, {E} an event. Pure: the randomness comes in.
import { pick } from './corpus.mjs';

const roles = `colleague boss manager neighbour neighbor friend cousin aunt uncle teacher dentist landlord landlady
client coach lawyer accountant sister brother wife husband partner son daughter mentor roommate flatmate doctor
nurse tutor plumber electrician babysitter nanny grandson granddaughter niece nephew stepdad stepmum girlfriend
boyfriend fiancé fiancée therapist supervisor assistant intern recruiter agent realtor cleaner mechanic trainer
physio classmate bandmate teammate pharmacist vet neighbour's son best friend`.split(/\s+/);
const titles = ['Mr', 'Mrs', 'Ms', 'Dr', 'Prof', 'Mr.', 'Mrs.', 'Ms.', 'Dr.', 'Miss', 'Professor', 'Coach', 'Judge'];
const particles = ['van', 'de', 'van der', 'von', 'da', 'di', 'del', 'le', 'du', 'ter', 'dos', 'bin', 'al'];
const things =
  `the invoice|the contract|the keys|the slides|the report|the tickets|the photos|the spreadsheet|the lease|
the quote|the receipts|the draft|the agenda|the minutes|the form|the parcel|the budget|the list|the files|the notes|
the password reset|the estimate|the schedule|the link|the recipe|the charger|her laptop|his bike|the car|the deposit|
the forms|the new design|the application|the paperwork|the cake|the boxes|the results|the permit|the updated plan`
    .split('|')
    .map((s) => s.trim());
const timeWords = `today|tonight|tomorrow|this morning|this afternoon|this evening|later|next week|on {D}|by {D}|at {T}|
before {D}|after lunch|soon|asap|right now|this weekend|on {D} at {T}|first thing tomorrow|in {N} days|again`
  .split('|')
  .map((s) => s.trim());
const events =
  `the party|the wedding|the launch|dinner|lunch|the meeting|the workshop|the barbecue|the game|the concert|
the school play|the interview|the review|the offsite|drinks|the baby shower|the funeral|the recital|the trip to {C}`
    .split('|')
    .map((s) => s.trim());

// Clauses with at least one person.
const personClauses = `{X} called {W}
{X} called about {Q}
{X} is running late
{X} can't make it {W}
{X} cannot come to {E}
{X} sent {Q} {W}
{X} still hasn't sent {Q}
{X} wants {Q} {W}
{X} asked if we can move {E} to {D}
{X} will pick up {Q} {W}
{X} just landed in {C}
{X} has {Q}
{X} said {Q} is ready
{X} thinks we should cancel {E}
{X} is sick {W}
{X} is on holiday until {D}
{X} from {O} emailed {W}
{X} from {C} wrote back
{X} and I are going to {E}
{X} and {X} are coming to {E}
{X}, {X} and {X} signed up for {E}
{X} paid {M} for {Q}
{X} moved to {C} last year
{X} works for {O} now
{X} is my {R}
{X} needs {Q} by {D}
{X} lent me {M}
{X} recommended a dentist in {C}
{X} booked a table for {N}
{X} left {Q} at the office
{X} got the job at {O}
{X} is the new {R} at {O}
{X} replied to the thread
{X} confirmed {E}
{X} is handling {Q}
{X} approved {Q}
{X} forgot {Q} again
{X} says hi
{X} loves the idea
{X} won't be there {W}
{X} organised {E}
{X} is in {C} {W}
{X} knows the owner of {O}
call {X} {W}
please call {X} back
email {X} about {Q}
remind {X} about {E}
remind me to text {X} {W}
ask {X} about {Q}
ask {X} whether {Q} arrived
ask {X} if {X} is coming
tell {X} that {E} is cancelled
tell {X} I said thanks
thank {X} for {Q}
invite {X} to {E}
send {Q} to {X}
forward {Q} to {X} {W}
meet {X} at {T}
pay {X} {M} for {Q}
text {X} the address
book a room for {X} on {D}
introduce me to {X}
write a note to {X}
draft a reply to {X} about {Q}
let {X} know about {E}
help me apologise to {X}
I need to talk to {X} about {Q}
I saw {X} at {E}
I owe {X} {M}
I ran into {X} in {C}
I promised {X} {Q}
I'm meeting {X} {W}
I'm having dinner with {X} {W}
I just got off the phone with {X}
I haven't heard from {X} since {D}
I asked {X} to check {Q}
I gave {Q} to {X}
we're visiting {X} in {C}
we hired {X} to fix the roof
we said goodbye to {X}
did you hear from {X}
has {X} signed {Q}
is {X} coming to {E}
what did {X} say about {Q}
where does {X} live
when is {X} back from {C}
how is {X} doing
who invited {X}
can {X} join {E}
could you ask {X} to call me
can you check with {X}
does {X} have {Q}
why did {X} cancel
my {R} {X} is coming over {W}
my {R}, {X}, sent {Q}
{X}, my {R}, lives in {C}
our {R} {X} retired {W}
I work with {X} at {O}
this is {X} from {O}
my name is {X}
I am {X}'s {R}
{X}'s birthday is on {D}
{X}'s flight lands at {T}
{X}'s phone is off
I'm staying at {X}'s place
{X}'s {R} called {W}
the gift is from {X}
a message from {X}
a letter for {X} arrived
the booking is under {X}
the contract was signed by {X}
the photos were taken by {X}
according to {X}, {Q} is late
thanks to {X}, {E} went well
without {X} we would be lost
it was {X} who found {Q}
happy birthday {X}
congrats {X}
good luck {X}
well done, {X}
sorry {X}, I missed your call
ok {X}, see you {W}
grant {X} access to {Q}
get {X} a coffee
with {X} and {X}
for {X} and the kids
cc {X} and {X}
attn: {X}
from: {X}
to: {X}
Handed over to: {X}
Participants: {X}, {X}
Owner: {X}
Reviewed by {X}
{X} ({R})
{X} - {R} at {O}
{L}: {X}
{L}: {X} and {X}
{L} lead: {X}
{L}: {X} will send {Q} {W}
{L}: ask {X}
{L} - {X} to confirm
{L} questions go to {X}
{U} are with {X} {W}
{K} call with {X} {W}
{X} set up {K} for us
{X} uses {K} for {Q}
{X} shared the {K} link
{X} is our {K} admin
ask {X} about the {K} licence
{K} access for {X}, please
{K} message from {X}
on {K}, {X} said {Q} is ready
{K} admin: {X}
message {X} on {K}
the {K} dashboard {X} built
{K} and {X} both need {Q}
{X} moved us from {K} to {K}
{V} {Q} for {X}
{V} {Q} and give it to {X}
{V} the {R} and {X} about {E}
{V} {Q}, then call {X}
please {V} {Q} before {X} arrives
{X} finished {A} on the train
{A}, which {X} recommended
{X} lent me {A}
watching {A} with {X} {W}
{X} has never read {A}
a new edition of {A} by {X}
{A} with {X} and {X}
{C}, {C} and {C} with {X}
{X} drove from {C} to {C} via {C}
{C} then {C}, {X} is driving
DM {X}
nudge {X} about {Q}
loop in {X}
brief {X} on {Q} {W}
page {X} if {K} goes down`.split('\n');

// Clauses without a person: places, firms, dates, and capitalised words that are not names.
const otherClauses = `the meeting is {W}
I'm flying to {C} {W}
{O} sent {Q} {W}
{O} is closed {W}
the office in {C} opens at {T}
we drove from {C} to {C}
{C} was lovely
I grew up near {C}
the weather in {C} is awful
{O} charged me {M}
the {R} said {Q} is fine
ask the {R} about {Q}
tell the team {E} moved to {D}
call the bank {W}
mark {Q} as done
will you bring {Q}
may I ask about {Q}
bill the client for {N} hours
hope {E} goes well
park behind the building
post {Q} on the channel
page the nurse on duty
grant access to the folder
the rose garden in {C}
summer in {C} is busy
june is always hectic
the May bank holiday
Christmas is on a {D}
Monday works for me
see you on {D}
the Board meets at {T}
open the Excel file
I use WhatsApp for that
the iPhone is broken again
my Netflix account
order it on Amazon
the IKEA desk
the Zoom link is in the invite
book an Uber for {T}
the Google Doc is shared
the Red Cross
the World Bank report
the Tuesday standup
the Friday drinks
the Thames path
Mount Everest
the Eiffel Tower
Lake Geneva
the Amazon river
the North Sea
a Golden Retriever
Earl Grey tea
Greek yoghurt
the French Revolution
I read Harry Potter again
the Beatles album
our Volvo needs a service
the Toyota dealer
the Marriott hotel in {C}
the {C} branch of {O}
the {C} office
{C} Central Station
the road to {C}
{C} airport
the University of {C}
{C} City Council
{N} people signed up
it costs {M}
the deadline is {D}
the train leaves at {T}
the report is due {W}
thank you for {Q}
please check {Q}
I'll send {Q} {W}
can you summarise {Q}
what's the best way to learn Spanish
is English or German harder
the Catholic church
Lent starts soon
Happy New Year
Black Friday deals
the Olympic Games
the Premier League
Kind regards
Best wishes`.split('\n');

// Clauses of words that stand where a name could and are not: imperatives, section labels,
// words that open a sentence, products, places in a row, titles of works.
const wordClauses = `{V} the pasta for {N} minutes
{V} the supplier about {Q}
{V} {Q} before {D}
{V} {Q} with the team
{V} it for {N} minutes, then serve
{V} the rows where the total is above {N}
{V} everything and {V} {Q}
Please {V} {Q} {W}
{V} the {R} about {Q}
{U} driven this week: {N}
{U} starts at {T}
{U} is on the second floor
{L}: on time
{L}: {N} new hires
{L}: closed the month
{L}: done
{L}: {Q} is ready
{L}: waiting for {Q}
{L}: up {N} percent
{K} and {K} run on the build server
the {K} image is too big
restart the {K} service
{K} crashed again
ask {K} to set a timer
update {K} to the latest version
the {K} query returns nothing
{C}, {C}, {C} and {C} by train
day one {C}, day two {C}, then {C}
from {C} via {C} to {C}
flights to {C} are cheaper in June
I finished {A} on the plane
we watched {A} again
reading {A} for the book club
a copy of {A}
{V} {Q} {W}, please
{V} {Q} and {V} the rest
{U} are up {N} percent this quarter
{U} for {C} are sold out
{U} went up again
{L} update: {Q} is done
{L}: see {Q}
{L}: no change
{K} is down again
we switched from {K} to {K}
is {K} free for students
the {K} bill went up
{K} or {K}, which is better
{C} and {C} are next on the list
trip plan: {C}, {C}, {C}
{C} to {C} takes {N} hours
we loved {A}
{A} is on at the cinema
quotes from {A}
Pat the fish dry and {V} it
Olive oil is on the shopping list
Amber warnings for {C} {W}
Ivy covers the back wall
Carol singers come round {W}
Ruby wedding anniversary on {D}
Sterling fell against the euro
Crystal glasses for {E}
{K} stopped syncing {W}
can {K} export to PDF
is {K} worth it for {N} people
how do I reset {K}
{K} needs an update
my {K} trial ends {W}
install {K} on the new laptop
does {K} support {K}
{K} support never answered
{K} or {K} for the new project
the {K} team fixed it
{K} keeps logging me out
{K}, {K} and {K} are on the list
we pay {M} a month for {K}
have you seen {A}
{A} was better than the book
{A} is on tonight
tickets for {A} on {D}
I gave up on {A}
{A} made me cry
a review of {A}
{A} and {A} are on the reading list
{V} {Q} and {V} it
{V} well before serving
{V} for {N} minutes
{V} the lot and {V} {Q}
{L}: see attached
{L}: {N} open items
{L}: moved to {D}
{L}: behind by {N} days
{L} and {L} meet {W}
{U} fell by {N} percent
{U} for {D} are confirmed
from {C} to {C}, then {C} and {C}
stops: {C}, {C}, {C}
{C} or {C} for the weekend
Summer sales start {W}
Holly wreaths for the door
Basil leaves for the sauce
Jasmine tea and biscuits
Pearl earrings for {E}
Heather grows on the hills
Rush the order for {O}
Pierce the film and heat it
Hunt for the receipts`.split('\n');

// Words that stand where a name could and are not: imperatives, section labels, words that open
// a sentence, software and products, titles of works. Filled in literally, never as a name.
const verbs = `drain check review pick bake stir mark grant boil chop mix pour update file print scan sign book pack
ship wrap label sort clean wipe measure order cancel confirm forward archive delete rename merge deploy test fix
reset close lock charge water feed walk fold iron paint sand drill plug restart install export import upload sync
tag pin mute rinse grill fry roast season whisk simmer knead peel slice dice add serve cut drop lift stack count
wash dry tidy plan sketch bundle weigh glue trim sweep chill freeze thaw grate steam blend marinate
poach braise sift garnish strain squeeze spread layer cover preheat reheat defrost scrub soak polish vacuum mop
dust empty fill refill replace swap move shift carry load unload return fetch bring brief tighten loosen unscrew
toss drizzle sprinkle crush melt whip cream stuff skewer rotate stretch`.split(/\s+/);
const labels = `Marketing Sales Finance Support Legal Logistics Procurement Engineering Design Operations Facilities
Security Payroll Recruiting Purchasing Billing Warehouse Inventory Returns Customs Catering Cleaning Maintenance
Status Summary Owner Priority Budget Timeline Risks Blockers Decisions Actions Notes Agenda Location
Deadline Scope Progress Outcome Admin Events Sourcing Analytics Product Platform Infrastructure Accounts Tax
Fundraising Volunteers Communications Partnerships Visitors Kitchen Staffing Safety Governance Strategy Tooling
Networking Storage Backups Releases Deployments Documentation Localisation Translation Printing Mailroom Canteen
Sponsorship Merchandise Ticketing Venue Signage Accommodation Licensing Contracts Invoicing Collections Refunds
Claims Offboarding Retention Benefits Pensions Reporting Forecasting Scheduling Dispatch Receiving Packaging
Labelling Assembly Production Wellbeing Sustainability Press Media Sponsors Catering Lettings`.split(/\s+/);
const leadWords = `Delivery Onboarding Planning Testing Packing Cleaning Parking Lunch Breakfast Registration Check-in
Boarding Nothing Everything Somebody Anybody Everyone Hours Sales Returns Flights Prices Tickets Rooms Trains
Buses Invoices Orders Shipments Results Figures Costs Rates Bookings Numbers Guests`.split(/\s+/);
const techWords = `Linux Windows macOS Android iOS Python Java Rust Golang Node React Angular Postgres MySQL Redis Kafka
Nginx Apache Jenkins Terraform Ansible Slack Teams Zoom Jira Confluence Trello Notion Figma Excel Word PowerPoint
Outlook Chrome Firefox Safari Alexa Cortana Bixby GitHub GitLab Bitbucket WordPress Shopify Stripe PayPal Spotify
Netflix Dropbox OneDrive WhatsApp Telegram Signal Podman Helm Grafana Prometheus Vue Svelte Nextcloud Mastodon
Firebase Supabase Snowflake Airflow Kibana Splunk Datadog Sentry Okta Twilio Mailchimp HubSpot Airtable INSERT UPDATE
DELETE Gradle Webpack Vite Babel Rails Flask FastAPI Symfony Drupal Joomla Magento Wix Squarespace Webflow Zapier
IFTTT Hootsuite Zeplin Framer Lightroom Premiere Audacity Ableton Godot Steam Twitch YouTube TikTok Instagram
Facebook LinkedIn Pinterest Reddit Snapchat Bluesky Viber WeChat Messenger Gmail Bing DuckDuckGo Vivaldi
Thunderbird Evernote OneNote Todoist Basecamp ClickUp Wrike Smartsheet Obsidian Loom Calendly Typeform SurveyMonkey
Qualtrics Workday BambooHR Xero QuickBooks FreshBooks Klarna Revolut Venmo Zelle Etsy eBay AliExpress Temu Zalando
Deliveroo Glovo DoorDash Airbnb Expedia Tripadvisor Skyscanner Kayak Trivago Ryanair EasyJet Lufthansa Garmin
Fitbit Peloton Strava Duolingo Babbel Coursera Udemy Kindle Audible Sonos Miele Huawei Xiaomi OnePlus Lenovo
Logitech Nvidia Azure AWS Cloudflare Akamai DigitalOcean Linode Hetzner Vagrant Nagios Zabbix Logstash
MongoDB CouchDB SQLite MariaDB Neo4j Solr Flink Numpy SciPy PyTorch TensorFlow Keras Matlab Stata SPSS Looker
Metabase Superset PowerBI Qlik Alteryx Informatica Talend Fivetran Amplitude Mixpanel Hotjar Optimizely Intercom
Freshdesk Gorgias Pipedrive Zoho Odoo Jamf Intune Citrix VMware Proxmox VirtualBox Wireshark Nmap Metasploit
GraphQL Swagger Mural Lucidchart Visio Gimp Inkscape Procreate Scribus LibreOffice Keynote`.split(/\s+/);
const works = `War and Peace|Moby Dick|The Great Gatsby|Jane Eyre|Wuthering Heights|Great Expectations|The Hobbit|
Little Women|Anna Karenina|Don Quixote|The Odyssey|Brave New World|Animal Farm|The Godfather|Casablanca|
Gone with the Wind|Hotel California|Bohemian Rhapsody|Sense and Sensibility|Romeo and Juliet|Crime and Punishment|
The Catcher in the Rye|Of Mice and Men|Lord of the Flies|The Tempest|Bleak House|Treasure Island|Walden|
Dubliners|Beowulf|The Crucible|Persuasion|Interstellar|Avatar|Alien|Psycho|Jurassic Park|Star Wars|Frozen|
Ratatouille|Parasite|Gravity|Memento|Arrival|Tenet|Goodfellas|Scarface|Chinatown|Rashomon|Metropolis|Nosferatu|
Solaris|Neuromancer|Hyperion|Leviathan|Utopia|Watchmen|Persepolis|Atonement|Sapiens|Outliers|Blindness|Inferno|
The Aeneid|Metamorphosis|Nineteen Eighty-Four|Catch-22|Fahrenheit 451|Misery|Twilight|Eragon|Pinocchio|Bambi|
Fantasia|Cinderella|Tarzan|The Odyssey|Paradise Regained|The Waste Land|North and South|Vanity Fair|
The Road|The Martian|Gone Girl|Wicked|Les Liaisons|Rigoletto`
  .split('|')
  .map((w) => w.trim());

const openers = `Hi {X}, |Hey {X}! |Hello {X}, |Dear {X},\n|Morning {X}! |Hi {X}\n|Thanks {X}. |{X}, |{X} -
|Hi, |Hey, |Hello! |Quick one: |FYI |Btw, |Also, |Sorry, |Okay so |Honestly, |Urgent: |Update: |Good morning,\n|
Dear all,\n|Team, |Hi there, |So |Oh and |PS |Reminder: |Note: |Re: `
  .split('|')
  .map((s) => s.replace(/^\n/, ''));
const signOffs = `Thanks, {X}|Best,\n{X}|Cheers,\n{X}|— {X}|Regards,\n{X}|Love, {X}|xx {X}|Sent by {X}|
Kind regards,\n{X}\n{R}, {O}|Thanks!\n{X}|Many thanks, {X}|Talk soon, {X}|{X}\nSent from my phone|Warm regards,\n{X}`
  .split('|')
  .map((s) => s.replace(/^\n/, ''));
const ends = ['.', '.', '.', '!', '?', '', '...', ' :)', '!!', '.'];
const joiners = [' ', ' ', '\n', ' and ', '; ', ', then ', '. Also ', ' but '];

/** A person in one of its forms, as slots ({G} given, {S} surname, {P} both). */
function personForm(random) {
  const r = random();
  if (r < 0.3) return '{G}';
  if (r < 0.6) return '{P}';
  if (r < 0.72) return `${pick(random, titles)} {S}`;
  if (r < 0.8) return '{G} {S}';
  if (r < 0.85) return `{G} ${pick(random, particles)} {S}`;
  if (r < 0.9) return `${pick(random, titles)} {P}`;
  if (r < 0.95) return '{S}';
  return '{G} {G} {S}';
}

/** The words the word clauses fill in, for the check that held-out shapes use others. */
export const composedWords = { verbs, labels, leadWords, techWords, works };

/** Upper-cases the first letter of a clause that opens a sentence. */
const sentenceCase = (s) => s.replace(/^(\W*)(\p{Ll})/u, (_, lead, ch) => lead + ch.toUpperCase());

/**
 * One composed template: an opener, one to three clauses, maybe a sign-off. The particle words
 * stay in the person span: a name's own template holds them as literal text between slots,
 * which `markParticles` records.
 */
export function composedTemplate(random) {
  const expand = (part) =>
    part
      .replace(/\{X\}/g, () => personForm(random))
      .replace(/\{R\}/g, () => pick(random, roles))
      .replace(/\{Q\}/g, () => pick(random, things))
      .replace(/\{W\}/g, () => pick(random, timeWords))
      .replace(/\{E\}/g, () => pick(random, events))
      .replace(/\{V\}/g, () => pick(random, verbs))
      .replace(/\{L\}/g, () => pick(random, labels))
      .replace(/\{U\}/g, () => pick(random, leadWords))
      .replace(/\{K\}/g, () => pick(random, techWords))
      .replace(/\{A\}/g, () => pick(random, works));
  let text = random() < 0.35 ? expand(pick(random, openers)) : '';
  const count = random() < 0.55 ? 1 : random() < 0.75 ? 2 : 3;
  for (let i = 0; i < count; i++) {
    const r = random();
    const clause = expand(pick(random, r < 0.66 ? personClauses : r < 0.84 ? otherClauses : wordClauses));
    const lead = i === 0 ? '' : pick(random, joiners);
    const opens = i === 0 ? text === '' || /[.!?:\n-]\s*$/.test(text) : /[.!?\n]\s*$/.test(lead);
    text += lead + (opens || random() < 0.5 ? sentenceCase(clause) : clause);
  }
  text += pick(random, ends);
  if (random() < 0.12) text += `\n${expand(pick(random, signOffs))}`;
  return text;
}

/** The spans of `fill`ed text, with a particle between two person spans joining them into one. */
export function joinParticles(text, spans) {
  const out = [];
  for (const span of spans) {
    const prev = out[out.length - 1];
    const between = prev ? text.slice(prev.end, span.start) : '';
    const particle = new RegExp(`^ (?:${particles.join('|')}) $`);
    if (prev?.label === 'PERSON' && span.label === 'PERSON' && particle.test(between)) prev.end = span.end;
    else out.push({ ...span });
  }
  return out;
}

/** `count` composed texts, each {text, spans}; a text any `avoid` pattern matches is made again. */
export function composedTexts(random, fill, count, avoid = []) {
  const out = [];
  while (out.length < count) {
    const spans = [];
    const text = fill(composedTemplate(random), '', spans);
    if (avoid.some((re) => re.test(text))) continue;
    out.push({ text, spans: joinParticles(text, spans) });
  }
  return out;
}

/** A pattern matching any filling of a template: its fixed words, any short run at each slot. */
export function templatePattern(template) {
  const escaped = template.split(/\{[A-Z]\}/).map((s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  return new RegExp(escaped.join("[\\p{L}\\p{N}'’ $€£,:.-]{1,60}?"), 'iu');
}
