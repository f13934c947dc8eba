// The follow-up blocks of a reply: "::ask" suggested questions and the "::fork" choice card.

const listMarker = /^\s*(?:[-*•]|\d+[.)])\s*/;
export const hasPlaceholder = /\[[A-Za-z][A-Za-z0-9_]*_\d+\]/;
export const holdsOriginal = (text: string, originals: readonly string[]) =>
  originals.some((o) => o.length >= 3 && text.toLowerCase().includes(o.toLowerCase()));

function blockLines(block: string): string[] {
  return block
    .split('\n')
    .map((l) => l.replace(listMarker, '').trim())
    .filter(Boolean);
}

const aboutUser =
  /^(what's your|what is your|what are your|do you have (a|any|particular)\b|when (do|did) you|how (long|far|often) (is your|do you|are you)|can you tell me your)\b/i;
const offer =
  /^(?:do you want me to|would you like(?: me to)?|want me to|shall i|should i|(?:can|could) i (?=give|make|show|send|share))\s*/i;
const questionWord = /^(who|what|when|where|why|how|which)\b/i;
const imperative =
  /^(explain|describe|compare|summari[sz]e|outline|break down|go (?:over|through)|walk(?: you)? through|tell you)\b/i;
const giveWords =
  /\b(samples?|schedules?|plans?|routines?|lists?|recipes?|drafts?|outlines?|itinerar(?:y|ies)|steps?|tips?)\b/i;

function userQuestion(line: string): string | undefined {
  const text = line.replace(/\s+/g, ' ').trim();
  if (aboutUser.test(text)) return undefined;
  const asOffer = offer.exec(text);
  if (!asOffer) return text;
  let rest = text
    .slice(asOffer[0].length)
    .replace(/^(for me to|you|know|hear|have)\s+/i, '')
    .replace(/\?$/, '')
    .trim();
  if (rest.length < 8) return undefined;
  rest = rest.replace(/^walk you\b/i, 'walk me').replace(/^tell you\b/i, 'tell me');
  if (questionWord.test(rest)) return `${rest.charAt(0).toUpperCase()}${rest.slice(1)}?`;
  if (imperative.test(rest) || /^(walk|tell) me\b/i.test(rest))
    return `${rest.charAt(0).toUpperCase()}${rest.slice(1)}.`;
  if (giveWords.test(rest))
    return /^give\b/i.test(rest) ? `${rest.charAt(0).toUpperCase()}${rest.slice(1)}.` : `Give me ${rest}.`;
  return `What about ${rest}?`;
}

export function askSuggestions(answer: string, _userText = '', originals: readonly string[] = []): string[] {
  const at =
    answer.lastIndexOf('\n::ask') >= 0 ? answer.lastIndexOf('\n::ask') + 1 : answer.startsWith('::ask') ? 0 : -1;
  if (at < 0) return [];
  let block = answer.slice(at).split('\n').slice(1).join('\n');
  const fork = block.search(/(^|\n)::fork/);
  if (fork >= 0) block = block.slice(0, fork);
  const out: string[] = [];
  for (const line of blockLines(block)) {
    if (line.length < 8 || line.length > 120 || line.startsWith('::') || hasPlaceholder.test(line)) continue;
    const question = userQuestion(line);
    if (!question || question.length < 8 || question.length > 90) continue;
    if (holdsOriginal(question, originals)) continue;
    if (out.some((q) => q.toLowerCase() === question.toLowerCase())) continue;
    out.push(question);
    if (out.length === 2) break;
  }
  return out;
}

export type ForkCard = { question: string; choices: string[] };

const shortReply = /^(yes|yeah|yep|yup|sure|ok|okay|more|go on|continue|no|nope)\b/i;
const countAsk = /\b\d+\s+(facts|ideas|tips|examples|reasons|items|ways)\b/i;
const simpleFact =
  /^(who|when|where|how many|how old|what time|what's the (capital|price|score|weather|population))\b/i;
const choiceAsk =
  /\b(plan|design|draft|build|create|choose|recommend|set up|help (me )?(decide|pick|choose|plan)|which should|which way|write( me| a| an)?|buy|buying|budget|stopped working|error|nearby|e-?mail|reply|message|letter|cover letter|speech|toast|caption|symptoms?|pain|homework|essay|exam|photo|sad|stressed|anxious|overwhelmed|lonely|down|burnt out|tired of|worried|upset|lost)\b/i;

export function callsForChoices(userText: string): boolean {
  const t = userText.trim();
  return (
    t.length >= 8 &&
    t.length <= 500 &&
    !shortReply.test(t) &&
    !countAsk.test(t) &&
    !simpleFact.test(t) &&
    choiceAsk.test(t)
  );
}

// The "::fork" block at the end of an answer, within the card's limits.
export function readFork(answer: string): ForkCard | undefined {
  const match = /(?:^|\n)::fork[^\n]*\n([\s\S]+)$/.exec(answer.replace(/\s+$/, ''));
  if (!match) return undefined;
  const body = match[1].split(/(^|\n)::ask/)[0];
  const [question, ...choices] = blockLines(body);
  if (!question || question.length < 12 || question.length > 140 || !question.endsWith('?')) return undefined;
  if (choices.length < 2 || choices.length > 4 || choices.some((c) => c.length < 4 || c.length > 90)) return undefined;
  return { question, choices };
}

export function forkCard(
  answer: string,
  userText: string,
  originals: readonly string[],
  alreadyAnswered: readonly string[],
  serverOk: boolean,
): ForkCard | undefined {
  const read = readFork(answer);
  if (!read) return undefined;
  const { question, choices } = read;
  if (alreadyAnswered.some((c) => c.trim().toLowerCase() === userText.trim().toLowerCase())) return undefined;
  if (!serverOk && !callsForChoices(userText)) return undefined;
  const norm = (s: string) => s.toLowerCase().replace(/\s+/g, '');
  if (new Set(choices.map(norm)).size !== choices.length) return undefined;
  if (choices.some((c) => c.length >= 10 && userText.toLowerCase().includes(c.toLowerCase()))) return undefined;
  const guarded = [question, ...choices];
  if (guarded.some((s) => hasPlaceholder.test(s) || holdsOriginal(s, originals))) return undefined;
  return { question, choices };
}
