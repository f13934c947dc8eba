// Held-out sentence shapes for judging the name model on what its training never holds: words
// that stand where a name could (imperatives, "Label:" lines, software and products, places in a
// row, titles of works, words that are also names) and people in sentences of new shapes. Both
// the templates and the words in their slots are apart from the training side's; the training
// texts are made again when they fill one of these templates. Pure: the randomness comes in.
import { pick } from './corpus.mjs';

// Slots as in corpus.mjs, and word slots of their own: {V} an imperative, {L} a section label,
// {K} software or a product, {A} a title of a work.
export const shapeTemplates = `{V} the onions until they are soft, then add the rice.
{V} the courier about the missing box.
{V} the cells in column B and copy them to the new sheet.
{V} both cables before you open the case.
{V} the tray for {N} minutes on the top shelf.
{L}: on track.
{L}: two open tickets, both waiting on the vendor.
{L}: budget approved on {D}.
{L}: nothing new this week.
Weekly notes ¶ {L}: finished. ¶ {L}: delayed to {D}.
{K} keeps crashing after the last update.
We moved the staging site from {K} to {K} in {D}.
Does {K} work offline?
{K} or {K} for a small team?
The {K} licence renews on {D}.
Itinerary: {C}, {C} and {C}, back home by {D}.
Two nights in {C}, then the ferry to {C}.
Cheapest fares: {C} {M}, {C} {M}.
Trains from {C} to {C} run every hour.
We just watched {A} and loved the ending.
Has anyone here read {A}?
The book club picked {A} for {D}.
Miles of traffic on the ring road this morning.
Chase the invoices that are more than {N} days late.
Frank feedback from the panel helped a lot.
Rose prices went up again this spring.
Dawn flights to {C} are the cheapest.
Grace periods end on {D}.
Hunter boots are on sale until {D}.
Notes from the call with {P} on {D}.
{G} will cover the front desk while {G} is away.
Could you check whether {P} got the parcel?
Lunch with {G} got moved to {T}.
Seating plan: {P} next to {P}, then {G} by the window.
Signed on behalf of the tenants, {P}
{P} in accounts wants the receipts by {D}.
Ping {G} when the build is green.
Shout out to {G} for fixing the printer!
Per {P}, the launch slips to {D}.
Driver today: {P}, pickup at {T}.
I bumped into {G} at the station in {C}.
{G}'s mum is driving us to {C} on {D}.
{V} dinner for {G} and {G} tonight.
The {K} setup that {P} wrote up is really clear.
Ask {G} to restart the {K} cluster.
Route worked out by {P}: {C}, {C}, then {C}.
{L}: {P} handles the pallets.
Reading {A} with {G} this month.
Sitting in today: {S}, {G}; {S}, {G}.`
  .split('\n')
  // A pilcrow stands for a line break inside one template.
  .map((t) => t.replace(/ ¶ /g, '\n'));

const verbs = 'Cook Chase Select Grab Collect Prepare Copy Unplug Heat Toast Brown Highlight'.split(' ');
const labels = `Shipping Training Accounting Attendees Assigned Housekeeping Reception Travel Audit Hiring Research
Compliance Treasury Pricing Quality Transport Fleet Onsite Hardware Backlog`.split(/\s+/);
const products = `Docker Kubernetes SELECT Siri Ubuntu Debian Postman Heroku Vercel Netlify Discord Skype Canva Tableau
Salesforce Zendesk Asana Miro Webex Photoshop Illustrator Blender Xcode Kotlin Flutter Django Laravel Hadoop
Jupyter Pandas`.split(/\s+/);
const works = `Pride and Prejudice|Hamlet|Macbeth|Frankenstein|Dracula|Ulysses|The Iliad|Middlemarch|Les Misérables|
The Trial|The Shining|Jaws|Titanic|Gladiator|Inception|Vertigo|Dune|Beloved|Twelfth Night|Paradise Lost`
  .split('|')
  .map((w) => w.trim());

/** The words the held-out shapes put in their word slots, which training never uses. */
export const shapeWords = { verbs, labels, products, works };

/** `count` held-out texts of one shape each, {text, spans}, filled by `fill` (held-out names). */
export function shapeTexts(random, fill, count) {
  const out = [];
  for (let i = 0; i < count; i++) {
    const template = pick(random, shapeTemplates)
      .replace(/\{V\}/g, () => pick(random, verbs))
      .replace(/\{L\}/g, () => pick(random, labels))
      .replace(/\{K\}/g, () => pick(random, products))
      .replace(/\{A\}/g, () => pick(random, works));
    const spans = [];
    out.push({ text: fill(template, '', spans), spans });
  }
  return out;
}
