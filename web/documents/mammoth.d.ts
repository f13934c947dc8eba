declare module 'mammoth' {
  type Input = { buffer: Uint8Array } | { arrayBuffer: ArrayBuffer };
  const mammoth: { extractRawText(input: Input): Promise<{ value?: string }> };
  export default mammoth;
}
