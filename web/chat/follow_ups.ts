// What the main screen shows under the last answer: the "↳" suggestions and the choice card.
import { askSuggestions, forkCard, holdsOriginal, hasPlaceholder, readFork, type ForkCard } from './suggestions';

const months = /^(january|february|march|april|may|june|july|august|september|october|november|december)\b/i;
const aboutLifeDates = /\b(years old|born|died|aged)\b/i;
const openQuestion = /^(what about|what's the latest on)\b[\s\S]*\?$/i;

// The suggestions the main screen may show: none that could carry a protected value, and none
// that reads as a bare claim about a person's age or a date.
function shownSuggestions(suggestions: readonly string[], originals: readonly string[]): string[] {
  return suggestions
    .filter((s) => !hasPlaceholder.test(s) && !holdsOriginal(s, originals))
    .filter((s) => openQuestion.test(s) || !(aboutLifeDates.test(s) || /^\d/.test(s) || months.test(s)))
    .slice(0, 2);
}

// The last turn as the follow-ups read it: the answer as it went over the wire, with its user
// text and the answer before it.
export type LastTurn = { answer: string; forkOk: boolean; userText: string; previousAnswer: string | undefined };
export type FollowUps = { suggestions: string[]; fork: ForkCard | undefined };

export const noFollowUps: FollowUps = { suggestions: [], fork: undefined };

export function followUpsOf(turn: LastTurn, originals: readonly string[]): FollowUps {
  const chosenBefore = turn.previousAnswer === undefined ? [] : (readFork(turn.previousAnswer)?.choices ?? []);
  return {
    suggestions: shownSuggestions(askSuggestions(turn.answer, turn.userText, originals), originals),
    fork: forkCard(turn.answer, turn.userText, originals, chosenBefore, turn.forkOk),
  };
}
