'use strict';
// Writes a network as an ONNX model in memory, for ONNX Runtime to load: the nodes, their weights and
// the graph's inputs and outputs, in the protocol buffer encoding the format is defined in. Only what
// the face models need: float and int64 tensors, int, string and int-list attributes.

const FLOAT = 1;
const INT64 = 7;
const ATTRIBUTE_INT = 2;
const ATTRIBUTE_STRING = 3;
const ATTRIBUTE_INTS = 7;
const IR_VERSION = 7;
const OPSET = 13;

// Protocol buffer encoding: each field a key (number and wire type) and its value. Nested messages
// are kept as they are and written once, into the one buffer of the whole model: the weights are most
// of its bytes, and copying them at every level of nesting would hold them several times.
class Message {
  constructor() {
    this.parts = [];
  }

  varint(field, value) {
    this.parts.push(key(field, 0), varint(BigInt(value)));
    return this;
  }

  bytes(field, bytes) {
    this.parts.push(key(field, 2), varint(BigInt(bytes.length)), bytes);
    return this;
  }

  string(field, text) {
    return this.bytes(field, Buffer.from(text, 'utf8'));
  }

  message(field, message) {
    this.parts.push(key(field, 2), varint(BigInt(message.size())), message);
    return this;
  }

  size() {
    if (this.length === undefined) {
      this.length = this.parts.reduce((sum, part) => sum + (part instanceof Message ? part.size() : part.length), 0);
    }
    return this.length;
  }

  writeInto(buffer, offset) {
    return this.parts.reduce((at, part) => {
      if (part instanceof Message) return part.writeInto(buffer, at);
      buffer.set(part, at);
      return at + part.length;
    }, offset);
  }

  encoded() {
    const buffer = Buffer.allocUnsafe(this.size());
    this.writeInto(buffer, 0);
    return buffer;
  }
}

function key(field, wireType) {
  return varint(BigInt(field * 8 + wireType));
}

function varint(value) {
  // Negative int64 values take ten bytes, as the encoding has them.
  let rest = BigInt.asUintN(64, value);
  const bytes = [];
  do {
    let byte = Number(rest & 0x7fn);
    rest >>= 7n;
    if (rest) byte |= 0x80;
    bytes.push(byte);
  } while (rest);
  return Buffer.from(bytes);
}

function tensorMessage(name, values, dims) {
  const message = new Message();
  dims.forEach((dim) => message.varint(1, dim));
  message.varint(2, values instanceof BigInt64Array ? INT64 : FLOAT);
  message.string(8, name);
  return message.bytes(9, Buffer.from(values.buffer, values.byteOffset, values.byteLength));
}

function valueInfo(name, dims) {
  const shape = new Message();
  dims.forEach((dim) => shape.message(1, new Message().varint(1, dim)));
  const tensorType = new Message().varint(1, FLOAT).message(2, shape);
  return new Message().string(1, name).message(2, new Message().message(1, tensorType));
}

function attribute(name, value) {
  const message = new Message().string(1, name);
  if (Array.isArray(value)) {
    value.forEach((item) => message.varint(8, item));
    return message.varint(20, ATTRIBUTE_INTS);
  }
  if (typeof value === 'string') return message.string(4, value).varint(20, ATTRIBUTE_STRING);
  return message.varint(3, value).varint(20, ATTRIBUTE_INT);
}

// A graph of one float input and float outputs, built node by node; each node's output gets a name of
// its own.
class OnnxGraph {
  constructor(inputName, inputDims) {
    this.inputs = [valueInfo(inputName, inputDims)];
    this.nodes = [];
    this.weights = [];
    this.outputs = [];
    this.count = 0;
  }

  name(prefix) {
    this.count += 1;
    return `${prefix}${this.count}`;
  }

  // A weight or other constant: Float32Array, or BigInt64Array for shapes and paddings.
  constant(values, dims) {
    const name = this.name('w');
    this.weights.push(tensorMessage(name, values, dims));
    return name;
  }

  // attributes: {name: int, [ints] or string}.
  node(opType, inputs, attributes = {}) {
    const output = this.name(opType);
    const message = new Message();
    inputs.forEach((input) => message.string(1, input));
    message.string(2, output).string(3, output).string(4, opType);
    Object.entries(attributes).forEach(([name, value]) => message.message(5, attribute(name, value)));
    this.nodes.push(message);
    return output;
  }

  output(value, name, dims) {
    this.nodes.push(new Message().string(1, value).string(2, name).string(3, name).string(4, 'Identity'));
    this.outputs.push(valueInfo(name, dims));
  }

  model() {
    const graph = new Message();
    this.nodes.forEach((node) => graph.message(1, node));
    graph.string(2, 'graph');
    this.weights.forEach((weight) => graph.message(5, weight));
    this.inputs.forEach((input) => graph.message(11, input));
    this.outputs.forEach((output) => graph.message(12, output));
    return new Message()
      .varint(1, IR_VERSION)
      .string(2, 'kestrela')
      .message(7, graph)
      .message(8, new Message().string(1, '').varint(2, OPSET))
      .encoded();
  }
}

module.exports = { OnnxGraph };
