// Every chat call ends in exactly one privacy receipt, whatever way it ends.
import type { ChatRequest } from './request';
import type { ChatDone } from './chat_types';
import {
  emitReceipt,
  type EgressReport,
  type PrivacyReceipt,
  type ReceiptEnvelope,
  type ReceiptOutcome,
} from '../kloak/index';

export type StreamFn = (request: ChatRequest) => AsyncIterable<string>;

export type ReceiptPlan = {
  build: (outcome: ReceiptOutcome, egress: EgressReport | undefined) => PrivacyReceipt;
  onReceipt?: (envelope: ReceiptEnvelope) => void;
  conversationId?: string;
};

// A done summary that only reports egress is for the receipt, not for the caller.
function reportsMoreThanEgress(done: ChatDone): boolean {
  return done.contextClipped || done.replyClipped || done.forkOk !== undefined || done.scheduleOffer !== undefined;
}

export async function* withReceipt(stream: StreamFn, request: ChatRequest, plan: ReceiptPlan): AsyncGenerator<string> {
  let egress: EgressReport | undefined;
  const callerDone = request.onDone;
  const onDone = (done: ChatDone) => {
    if (done.egress) egress = done.egress;
    if (reportsMoreThanEgress(done)) callerDone?.(done);
  };
  let outcome: ReceiptOutcome | undefined;
  try {
    for await (const piece of stream({ ...request, onDone })) yield piece;
    outcome = request.signal?.aborted ? 'stopped' : 'sent';
  } catch (error) {
    outcome = request.signal?.aborted ? 'stopped' : 'failed';
    throw error;
  } finally {
    // A consumer that leaves the sequence early has stopped the call.
    const final = outcome ?? 'stopped';
    try {
      emitReceipt(plan.onReceipt, { conversationId: plan.conversationId, receipt: plan.build(final, egress) });
    } catch {
      /* a receipt never breaks a send */
    }
  }
}
